// Pixels, lines, shapes, paths and rectangle fills with GDI's pixel rules:
// fills cover [left,right)×[top,bottom), lines leave out their last point,
// shapes are not anti-aliased.
#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi_internal.h"

namespace pv::gdi {

RectSet EllipseSpans(int l, int t, int r, int b);
RectSet RoundRectSpans(int l, int t, int r, int b, int ew, int eh);
// Without a limit, what a region may hold.
RectSet PolygonRectSet(const std::vector<std::vector<POINT>>& polys, int fillMode, const RECT* pLimit = nullptr);

// Info DCs count as printers, so they take the cairo route, where Cairo() gives them no context
// and nothing is painted.
static bool IsPrinter(DC* dc) { return dc->type == DCType::Printer || dc->type == DCType::Info; }

// Paints the rectangles of `rl` (target coordinates) under the DC's clip.
static void PaintRects(DC* dc, const RectSet& rl, const BrushSampler* brush, uint32_t pix, int rop2, DWORD rop3) {
  // This step keeps the loops below within the bitmap, as the clip never reaches past its bounds.
  RectSet clipped = RectSet::Combine(rl, dc->Clip(), RGN_AND);
  if (clipped.Empty()) return;
  Bitmap* b = dc->Target();
  if (!b) {
    if (dc->type != DCType::Printer) return;
    cairo_t* cr = dc->Cairo();
    if (!cr) return;
    uint32_t c = brush ? brush->solid : pix;
    // A page is filled with one colour, so a patterned brush is reduced to the colour it has at 0,
    // 0. The raster operations are not applied on this route.
    if (brush && !brush->IsSolid()) brush->At(0, 0, &c);
    cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
    for (const RECT& r : clipped.rects) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(cr);
    dc->ReleaseCairo(cr);
    return;
  }
  b->Flush();
  // Bits 16 to 23 of a ternary raster operation hold its truth table; for PATCOPY that is 0xF0.
  // With 0xF0 the result is decided by rop2, with another value by Rop3 alone.
  uint8_t r3 = static_cast<uint8_t>((rop3 >> 16) & 0xFF);
  bool plainCopy = rop2 == R2_COPYPEN && r3 == 0xF0;
  for (const RECT& r : clipped.rects) {
    for (int y = r.top; y < r.bottom; ++y) {
      uint32_t* row = b->Row(y);
      if (plainCopy && (!brush || brush->IsSolid())) {
        uint32_t c = brush ? brush->solid : pix;
        FillPixels(row + r.left, static_cast<size_t>(r.right - r.left), c);
        continue;
      }
      for (int x = r.left; x < r.right; ++x) {
        uint32_t p = pix;
        // False from the sampler means the brush leaves this pixel as it is.
        if (brush && !brush->At(x, y, &p)) continue;
        // There is no source bitmap in these fills, so the source operand is 0.
        if (r3 != 0xF0) row[x] = Rop3(r3, p, 0, row[x]);
        else row[x] = Rop2(rop2, p, row[x]);
      }
    }
  }
  // Runs once after all the rectangles, so the cost does not grow with their number.
  b->Dirty();
  b->PixelsToRaw();
}

// Takes a rectangle in target coordinates. The brush is looked up only when the operation uses it,
// so BLACKNESS works without a valid brush, while PATCOPY with one that yields no sampler paints
// nothing.
void FillTargetRect(DC* dc, const RECT& r, HBRUSH brush, DWORD rop) {
  BrushSampler s;
  bool usesPattern = RopUsesPattern(rop);
  if (usesPattern && !MakeSampler(dc, brush, &s)) return;
  PaintRects(dc, RectSet::FromRect(r.left, r.top, r.right, r.bottom), usesPattern ? &s : nullptr, 0, R2_COPYPEN, rop);
}

// Tests bounds and clip for its one pixel. On a bitmap it calls neither Flush nor Dirty; the
// callers that draw lines do so once around the whole line, and a new caller has to do the same.
void PlotPixel(DC* dc, int x, int y, uint32_t pix, int rop2) {
  Bitmap* b = dc->Target();
  if (!b) {
    PaintRects(dc, RectSet::FromRect(x, y, x + 1, y + 1), nullptr, pix, rop2, PATCOPY);
    return;
  }
  if (x < 0 || y < 0 || x >= b->w || y >= b->h || !dc->Clip().Contains(x, y)) return;
  uint32_t* row = b->Row(y);
  row[x] = Rop2(rop2, pix, row[x]);
}

// Turns an A8 mask into spans and paints them, with the brush if there is one and otherwise with
// the pen pixel. mx, my is where the mask's corner lies in the target. The mask stays with the
// caller.
void PaintMask(DC* dc, cairo_surface_t* mask, int mx, int my, uint32_t pen, HBRUSH brush, int rop2) {
  cairo_surface_flush(mask);
  int w = cairo_image_surface_get_width(mask), h = cairo_image_surface_get_height(mask);
  int stride = cairo_image_surface_get_stride(mask);
  const unsigned char* data = cairo_image_surface_get_data(mask);
  std::vector<std::vector<std::pair<int, int>>> rows(h);
  for (int y = 0; y < h; ++y) {
    int start = -1;
    // Runs one step past the row so that a run touching the right edge is closed too. For a mask 4
    // wide with columns 1 to 3 set, the run starts at 1 and ends at x = 4, giving the span 1 to 4.
    for (int x = 0; x <= w; ++x) {
      bool in = x < w && data[y * stride + x] >= 128;
      if (in && start < 0) start = x;
      if (!in && start >= 0) {
        rows[y].push_back({start + mx, x + mx});
        start = -1;
      }
    }
  }
  RectSet rl = RectSet::FromSpans(my, rows);
  BrushSampler s;
  if (brush) {
    if (!MakeSampler(dc, brush, &s)) return;
    PaintRects(dc, rl, &s, 0, rop2, PATCOPY);
  } else {
    PaintRects(dc, rl, nullptr, pen, rop2, PATCOPY);
  }
}

// ---- pens ---------------------------------------------------------------------------------------
struct PenInfo {
  // Starts as true, so the early return in GetPen describes a pen that draws nothing.
  bool null = true;
  int width = 1;
  int style = PS_SOLID;
  uint32_t pix = 0;
  bool insideFrame = false;
  // Borrowed from the pen object, and usable only while that object lives.
  const Pen* pen = nullptr;
};

// Resolves the selected pen into pixel terms. Width 0 or 1 gives one pixel at whatever scale; a
// wider pen follows the x scale, so width 3 at scale 0.5 is 1.5 and rounds to 2. The colour goes
// through MapColor, which makes it black or white on monochrome targets.
static PenInfo GetPen(DC* dc) {
  PenInfo pi;
  Pen* p = As<Pen>(dc->st.pen, Kind::Pen);
  if (!p || p->style == PS_NULL) return pi;
  pi.null = false;
  pi.pen = p;
  pi.style = p->style;
  pi.insideFrame = p->style == PS_INSIDEFRAME;
  if (pi.insideFrame) pi.style = PS_SOLID;
  COLORREF c = p->dcPen ? dc->st.dcPen : p->color;
  pi.pix = ColorToPixel(dc->MapColor(c));
  // Pen widths are in logical units.
  pi.width = p->width <= 1 ? 1 : std::max(1, static_cast<int>(std::lround(p->width * std::fabs(dc->ScaleX()))));
  if (!p->geometric && p->width <= 1) pi.width = 1;
  return pi;
}

// Alternating lengths of drawn and skipped runs, starting with a drawn one; empty means solid. The
// unit is a pixel for thin lines, and WidePolyline multiplies it by the pen width.
static std::vector<int> StylePattern(const PenInfo& pi) {
  switch (pi.style) {
    case PS_DASH:
      return {18, 6};
    case PS_DOT:
      return {3, 3};
    case PS_DASHDOT:
      return {9, 6, 3, 6};
    case PS_DASHDOTDOT:
      return {9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE:
      return {1, 1};
    case PS_USERSTYLE: {
      std::vector<int> v;
      // Raising zero entries to 1 keeps the total positive, so the remainder taken in Bresenham is
      // defined whenever there is a pattern.
      for (DWORD d : pi.pen->user) v.push_back(std::max<int>(1, static_cast<int>(d)));
      return v;
    }
    default:
      return {};
  }
}

// One-pixel line from a to b (target pixels), b excluded. `styleCounter`
// carries the dash position across the segments of a poly-line.
static void Bresenham(DC* dc, POINT a, POINT b, const PenInfo& pi, int* styleCounter, bool includeLast = false) {
  std::vector<int> pattern = StylePattern(pi);
  int total = 0;
  for (int v : pattern) total += v;
  uint32_t bk = ColorToPixel(dc->MapColor(dc->st.bk));
  bool opaqueGaps = dc->st.bkMode == OPAQUE;
  int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  // One step for each pixel along the longer axis, which leaves out the end point. A line of no
  // length therefore draws nothing unless includeLast is set.
  int steps = std::max(dx, dy) + (includeLast ? 1 : 0);
  // The error starts at half the longer axis to centre the steps. From 0, 0 to 4, 2 it starts at 2
  // and the pixels are 0,0 then 1,0 then 2,1 then 3,1; the loop stops at 4,2 without plotting it.
  int err = (dx > dy ? dx : -dy) / 2;
  int x = a.x, y = a.y;
  for (int i = 0; i < steps; ++i) {
    bool on = true;
    if (total > 0) {
      // Finds the run that holds the current position. For a dash of 18 on and 6 off, position 20
      // is past the first 18 and falls into the second run, so the pixel is a gap.
      int pos = (*styleCounter) % total, acc = 0;
      for (size_t k = 0; k < pattern.size(); ++k) {
        acc += pattern[k];
        if (pos < acc) {
          on = (k % 2) == 0;
          break;
        }
      }
      ++*styleCounter;
    }
    // Gaps get the background colour when the background mode is OPAQUE and are left alone
    // otherwise.
    if (on) PlotPixel(dc, x, y, pi.pix, dc->st.rop2);
    else if (opaqueGaps) PlotPixel(dc, x, y, bk, dc->st.rop2);
    int e2 = err;
    if (e2 > -dx) {
      err -= dy;
      x += sx;
    }
    if (e2 < dy) {
      err += dx;
      y += sy;
    }
  }
}

static cairo_surface_t* MaskFor(DC* dc, int* mx, int* my) {
  // An A8 mask over the clip box.
  RECT box = dc->Clip().Box();
  *mx = box.left;
  *my = box.top;
  // Limiting the mask to the clip box bounds its memory by what can be seen. At least one pixel
  // each way is kept, so that cairo gets a real surface. The caller destroys it.
  int w = std::max<int>(1, box.right - box.left), h = std::max<int>(1, box.bottom - box.top);
  return cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
}

// Wide (geometric) poly-line in target coordinates through cairo.
static void WidePolyline(DC* dc, const std::vector<std::pair<double, double>>& pts, bool closed, const PenInfo& pi) {
  if (pts.size() < 2 || dc->Clip().Empty()) return;
  if (IsPrinter(dc)) {
    cairo_t* cr = dc->Cairo();
    if (!cr) return;
    cairo_set_source_rgb(cr, ((pi.pix >> 16) & 0xFF) / 255.0, ((pi.pix >> 8) & 0xFF) / 255.0, (pi.pix & 0xFF) / 255.0);
    cairo_set_line_width(cr, pi.width);
    cairo_move_to(cr, pts[0].first, pts[0].second);
    for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].first, pts[i].second);
    if (closed) cairo_close_path(cr);
    cairo_stroke(cr);
    dc->ReleaseCairo(cr);
    return;
  }
  int mx, my;
  cairo_surface_t* mask = MaskFor(dc, &mx, &my);
  cairo_t* cr = cairo_create(mask);
  // Without smoothing the mask holds full or empty pixels, which suits the threshold in PaintMask.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_translate(cr, -mx, -my);
  cairo_set_line_width(cr, pi.width);
  DWORD cap = pi.pen ? pi.pen->endcap : PS_ENDCAP_ROUND;
  DWORD join = pi.pen ? pi.pen->join : PS_JOIN_ROUND;
  cairo_set_line_cap(cr, cap == PS_ENDCAP_FLAT     ? CAIRO_LINE_CAP_BUTT
                         : cap == PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                                   : CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, join == PS_JOIN_BEVEL   ? CAIRO_LINE_JOIN_BEVEL
                          : join == PS_JOIN_MITER ? CAIRO_LINE_JOIN_MITER
                                                  : CAIRO_LINE_JOIN_ROUND);
  std::vector<int> pattern = StylePattern(pi);
  if (!pattern.empty() && pi.pen && pi.pen->geometric) {
    std::vector<double> d;
    // Runs grow with the pen: width 3 turns a dash of 18 and 6 into 54 and 18. Cosmetic pens that
    // reach this point are drawn solid.
    for (int v : pattern) d.push_back(v * pi.width);
    cairo_set_dash(cr, d.data(), static_cast<int>(d.size()), 0);
  }
  // Centre of the pixels the points name.
  cairo_move_to(cr, pts[0].first + 0.5, pts[0].second + 0.5);
  for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].first + 0.5, pts[i].second + 0.5);
  if (closed) cairo_close_path(cr);
  cairo_stroke(cr);
  cairo_destroy(cr);
  // The whole line is in one mask, so pixels where segments cross or join are combined once.
  // Stroking segment by segment would invert such pixels twice under an XOR operation.
  PaintMask(dc, mask, mx, my, pi.pix, nullptr, dc->st.rop2);
  cairo_surface_destroy(mask);
}

// Poly-line through logical points with the DC's pen.
static void DrawPolyline(DC* dc, const std::vector<POINT>& lp, bool closed) {
  PenInfo pi = GetPen(dc);
  if (pi.null || lp.size() < 2) return;
  std::vector<POINT> tp;
  for (const POINT& p : lp) tp.push_back(dc->ToTargetPt(p.x, p.y));
  // Cairo draws wide lines and anything for a printer; one-pixel lines on bitmaps go through
  // Bresenham, which gives exact control over the pixels.
  if (pi.width > 1 || IsPrinter(dc)) {
    std::vector<std::pair<double, double>> d;
    for (const POINT& p : tp) d.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
    WidePolyline(dc, d, closed, pi);
    return;
  }
  Bitmap* b = dc->Target();
  if (b) b->Flush();
  int counter = 0;
  // Each segment leaves out its end, which the next one plots as its start, so joints are touched
  // once. The shared counter lets a dash run on round the corners.
  for (size_t i = 0; i + 1 < tp.size(); ++i) Bresenham(dc, tp[i], tp[i + 1], pi, &counter);
  if (closed) Bresenham(dc, tp.back(), tp.front(), pi, &counter);
  if (b) {
    b->Dirty();
    b->PixelsToRaw();
  }
}

// Fills a region given in target coordinates with the DC's brush.
static void FillWithBrush(DC* dc, const RectSet& rl, HBRUSH brush) {
  BrushSampler s;
  // A brush that yields no sampler leaves the area unpainted. Unlike FillTargetRect, this fill
  // follows the DC's rop2.
  if (!MakeSampler(dc, brush, &s)) return;
  PaintRects(dc, rl, &s, 0, dc->st.rop2, PATCOPY);
}

static void PaintWithPen(DC* dc, const RectSet& rl, const PenInfo& pi) {
  PaintRects(dc, rl, nullptr, pi.pix, dc->st.rop2, PATCOPY);
}

// A closed shape given by a span function of its bounding box (target coordinates).
template <class SpanFn>
static void DrawShape(DC* dc, RECT box, SpanFn spans) {
  PenInfo pi = GetPen(dc);
  if (pi.null) {
    // Without a pen the filled area is one pixel smaller on the right and bottom.
    FillWithBrush(dc, spans(box.left, box.top, box.right - 1, box.bottom - 1), dc->st.brush);
    return;
  }
  int w = pi.width;
  if (pi.insideFrame || w > 1) {
    // The pen lies inside the bounding box.
  }
  // The frame is the outer shape minus the inner one, so pen and brush never share a pixel. A 10
  // by 10 box with a pen of 2 has an inner box from 2 to 8. When the box is no larger than twice
  // the pen, as with 4 by 4, the inner shape is empty and the pen covers it all.
  RectSet outer = spans(box.left, box.top, box.right, box.bottom);
  RectSet inner = (box.right - box.left > 2 * w && box.bottom - box.top > 2 * w)
                      ? spans(box.left + w, box.top + w, box.right - w, box.bottom - w)
                      : RectSet();
  FillWithBrush(dc, inner, dc->st.brush);
  PaintWithPen(dc, RectSet::Combine(outer, inner, RGN_DIFF), pi);
}

// Arc points (target coordinates) from the start radial to the end radial,
// counter-clockwise as the default arc direction.
static std::vector<std::pair<double, double>> ArcPoints(DC* dc, int l, int t, int r, int b, int xs, int ys, int xe,
                                                        int ye) {
  RECT box = dc->ToTargetRect(l, t, r, b);
  POINT s = dc->ToTargetPt(xs, ys), e = dc->ToTargetPt(xe, ye);
  double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  double rx = (box.right - box.left) / 2.0, ry = (box.bottom - box.top) / 2.0;
  // Dividing by the radii turns the ellipse into a circle before the angle is taken, and y is
  // negated because rows grow downwards. The floor of 0.5 keeps a flat box from dividing by zero.
  double a0 = std::atan2(-(s.y + 0.5 - cy) / std::max(ry, 0.5), (s.x + 0.5 - cx) / std::max(rx, 0.5));
  double a1 = std::atan2(-(e.y + 0.5 - cy) / std::max(ry, 0.5), (e.x + 0.5 - cx) / std::max(rx, 0.5));
  bool mirrored = dc->Mirrored();
  // Mirroring reverses the direction of travel, hence the sign change. The loop after it brings
  // the sweep above zero, so equal start and end radials give a full turn.
  double sweep = a1 - a0;
  if (mirrored) sweep = -sweep;
  while (sweep <= 0) sweep += 2 * M_PI;
  // About one point for each pixel of arc, at least 8: a quarter turn with radius 50 gives 78
  // steps.
  int n = std::max(8, static_cast<int>(sweep * std::max(rx, ry)));
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i <= n; ++i) {
    double a = a0 + (mirrored ? -1 : 1) * sweep * i / n;
    // Half a pixel off the radius keeps the points on pixel centres inside the box, and the last
    // 0.5 turns a centre into a pixel number. For a box from 0 to 10, angle 0 gives 5 + 4.5 - 0.5
    // = 9, the last column, and the opposite side gives 0.
    pts.push_back({cx + (rx - 0.5) * std::cos(a) - 0.5, cy - (ry - 0.5) * std::sin(a) - 0.5});
  }
  return pts;
}

// Rounds to whole pixels and drops a point equal to the one before it. A tiny curve can shrink to
// a single point, which StrokeTarget then ignores.
static std::vector<POINT> Rounded(const std::vector<std::pair<double, double>>& v) {
  std::vector<POINT> out;
  for (auto& p : v) {
    POINT q{static_cast<LONG>(std::lround(p.first)), static_cast<LONG>(std::lround(p.second))};
    if (out.empty() || out.back().x != q.x || out.back().y != q.y) out.push_back(q);
  }
  return out;
}

// Draws target-space points as a pen outline (pixels).
static void StrokeTarget(DC* dc, const std::vector<POINT>& tp, bool closed, bool includeLast) {
  // Does for target points what DrawPolyline does for logical ones; mapping them a second time
  // would move them.
  PenInfo pi = GetPen(dc);
  if (pi.null || tp.size() < 2) return;
  if (pi.width > 1 || IsPrinter(dc)) {
    std::vector<std::pair<double, double>> d;
    for (auto& p : tp) d.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
    WidePolyline(dc, d, closed, pi);
    return;
  }
  Bitmap* b = dc->Target();
  if (b) b->Flush();
  int counter = 0;
  // The end pixel is added just for the last segment of an open line. Elsewhere the following
  // segment plots it.
  for (size_t i = 0; i + 1 < tp.size(); ++i)
    Bresenham(dc, tp[i], tp[i + 1], pi, &counter, includeLast && !closed && i + 2 == tp.size());
  if (closed) Bresenham(dc, tp.back(), tp.front(), pi, &counter);
  if (b) {
    b->Dirty();
    b->PixelsToRaw();
  }
}

static void FillTargetPolygon(DC* dc, const std::vector<std::vector<POINT>>& polys) {
  // Polygon edges pass through pixel corners: a pixel is inside when its
  // centre is. Only what the clip lets through is scanned.
  const RECT clip = dc->Clip().Box();
  if (clip.left >= clip.right || clip.top >= clip.bottom) return;
  FillWithBrush(dc, PolygonRectSet(polys, dc->st.polyFill, &clip), dc->st.brush);
}

// ---- Bézier flattening --------------------------------------------------------------------------
static void Bezier(std::vector<std::pair<double, double>>& out, double x0, double y0, double x1, double y1, double x2,
                   double y2, double x3, double y3) {
  // The control polygon is at least as long as the curve, so this bounds its length from above.
  // There is about one step for two pixels: 100 gives 50 segments.
  double len = std::hypot(x1 - x0, y1 - y0) + std::hypot(x2 - x1, y2 - y1) + std::hypot(x3 - x2, y3 - y2);
  int n = std::max(2, static_cast<int>(len / 2));
  // Starts at 1 because the caller has already stored the start point. The last step has t = 1 and
  // lands exactly on the end point, so joined curves meet.
  for (int i = 1; i <= n; ++i) {
    double t = static_cast<double>(i) / n, u = 1 - t;
    out.push_back({u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3,
                   u * u * u * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3});
  }
}

// ---- paths ----------------------------------------------------------------------------------------
static void PathAdd(DC* dc, int lx, int ly, BYTE type) {
  double x, y;
  // Points are mapped when they are recorded, so a later change of the mapping mode or origin does
  // not move them. Fractions are kept until the path is used.
  dc->ToDevice(lx, ly, &x, &y);
  dc->path.push_back(PathPoint{x + dc->sysOrigin.x, y + dc->sysOrigin.y, type});
}

// Splits the recorded points into figures and replaces curves by short lines, all in target
// coordinates. closedOut, if given, receives one flag for each figure in the same order.
static std::vector<std::vector<std::pair<double, double>>> PathFigures(DC* dc, std::vector<bool>* closedOut) {
  std::vector<std::vector<std::pair<double, double>>> figs;
  std::vector<bool> closed;
  for (size_t i = 0; i < dc->path.size(); ++i) {
    const PathPoint& p = dc->path[i];
    BYTE t = p.type & ~PT_CLOSEFIGURE;
    // A path that does not begin with a move still gets a figure, so figs.back() below is defined.
    if (t == PT_MOVETO || figs.empty()) {
      figs.emplace_back();
      closed.push_back(false);
      figs.back().push_back({p.x, p.y});
    } else if (t == PT_BEZIERTO && i + 2 < dc->path.size()) {
      auto last = figs.back().back();
      // A curve takes three entries: two control points and the end, starting from the figure's
      // last point. The closing flag is read from the end entry. A curve entry with fewer than two
      // entries after it is treated as a straight line.
      const PathPoint &c2 = dc->path[i + 1], &e = dc->path[i + 2];
      Bezier(figs.back(), last.first, last.second, p.x, p.y, c2.x, c2.y, e.x, e.y);
      i += 2;
      if (e.type & PT_CLOSEFIGURE) closed.back() = true;
      continue;
    } else {
      figs.back().push_back({p.x, p.y});
    }
    if (p.type & PT_CLOSEFIGURE) closed.back() = true;
  }
  if (closedOut) *closedOut = closed;
  return figs;
}

static std::vector<std::vector<POINT>> PathPolys(DC* dc) {
  std::vector<std::vector<POINT>> polys;
  for (auto& f : PathFigures(dc, nullptr)) polys.push_back(Rounded(f));
  return polys;
}

}  // namespace pv::gdi

using namespace pv::gdi;

// Locks, declares dc and returns ret when the handle names no DC. It expands to several
// statements, so it belongs at the start of a function body and not behind an if.
#define PV_DC_OR(ret)   \
  PV_GDI_LOCK;          \
  DC* dc = GetDC_(hdc); \
  if (!dc) return ret

// ---- pixels -----------------------------------------------------------------------------------------
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF c) {
  PV_DC_OR(static_cast<COLORREF>(-1));
  POINT p = dc->ToTargetPt(x, y);
  Bitmap* b = dc->Target();
  uint32_t pix = ColorToPixel(dc->MapColor(c));
  if (!b) {
    PaintRects(dc, RectSet::FromRect(p.x, p.y, p.x + 1, p.y + 1), nullptr, pix, R2_COPYPEN, PATCOPY);
    return c;
  }
  // A pixel off the bitmap or outside the clip is reported as a failure and nothing is written.
  if (p.x < 0 || p.y < 0 || p.x >= b->w || p.y >= b->h || !dc->Clip().Contains(p.x, p.y))
    return static_cast<COLORREF>(-1);
  b->Flush();
  b->Row(p.y)[p.x] = pix;
  b->Dirty();
  b->PixelsToRaw();
  // Returns the colour that was stored, which on a monochrome target is black or white and not the
  // one asked for.
  return PixelToColor(pix);
}

// -1 cannot be mistaken for a colour, as white is 0x00FFFFFF.
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF c) { return SetPixel(hdc, x, y, c) != static_cast<COLORREF>(-1); }

COLORREF GetPixel(HDC hdc, int x, int y) {
  PV_DC_OR(CLR_INVALID);
  // Has to run before the pixel is read: on a screen-reading DC the bitmap holds nothing current
  // until then.
  PrepareRead(dc, x, y, 1, 1);
  Bitmap* b = dc->Target();
  POINT p = dc->ToTargetPt(x, y);
  if (!b || p.x < 0 || p.y < 0 || p.x >= b->w || p.y >= b->h) return CLR_INVALID;
  if (!dc->Clip().Contains(p.x, p.y)) return CLR_INVALID;
  b->RawToPixels();
  b->Flush();
  return PixelToColor(b->Row(p.y)[p.x]);
}

// ---- lines ---------------------------------------------------------------------------------------------
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  PV_DC_OR(FALSE);
  if (old) *old = dc->st.cur;
  dc->st.cur = POINT{x, y};
  // The position is updated inside a path as well, so drawing goes on from the right place after
  // it.
  if (dc->inPath) PathAdd(dc, x, y, PT_MOVETO);
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  PV_DC_OR(FALSE);
  if (dc->inPath) {
    // A path that starts with a line needs a first point, and the current position supplies it.
    // PolylineTo and PolyBezierTo do the same.
    if (dc->path.empty()) PathAdd(dc, dc->st.cur.x, dc->st.cur.y, PT_MOVETO);
    PathAdd(dc, x, y, PT_LINETO);
  } else {
    DrawPolyline(dc, {dc->st.cur, POINT{x, y}}, false);
  }
  dc->st.cur = POINT{x, y};
  return TRUE;
}

// Neither reads nor moves the current position, in contrast to PolylineTo, which begins there and
// leaves it at its last point.
BOOL Polyline(HDC hdc, const POINT* pts, int count) {
  PV_DC_OR(FALSE);
  if (!pts || count < 2) return FALSE;
  if (dc->inPath) {
    PathAdd(dc, pts[0].x, pts[0].y, PT_MOVETO);
    for (int i = 1; i < count; ++i) PathAdd(dc, pts[i].x, pts[i].y, PT_LINETO);
    return TRUE;
  }
  DrawPolyline(dc, std::vector<POINT>(pts, pts + count), false);
  return TRUE;
}

BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD count) {
  PV_DC_OR(FALSE);
  if (!pts || count == 0) return FALSE;
  std::vector<POINT> v{dc->st.cur};
  v.insert(v.end(), pts, pts + count);
  if (dc->inPath) {
    if (dc->path.empty()) PathAdd(dc, dc->st.cur.x, dc->st.cur.y, PT_MOVETO);
    for (DWORD i = 0; i < count; ++i) PathAdd(dc, pts[i].x, pts[i].y, PT_LINETO);
  } else {
    DrawPolyline(dc, v, false);
  }
  dc->st.cur = pts[count - 1];
  return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD polys) {
  if (!pts || !counts) return FALSE;
  const POINT* p = pts;
  for (DWORD i = 0; i < polys; ++i) {
    // Counts are tested one at a time, so polylines before a bad count have already been drawn
    // when this returns FALSE.
    if (counts[i] < 2) return FALSE;
    Polyline(hdc, p, static_cast<int>(counts[i]));
    p += counts[i];
  }
  return TRUE;
}

// ---- shapes ---------------------------------------------------------------------------------------------
static void PathRect(DC* dc, int l, int t, int r, int b) {
  PathAdd(dc, l, t, PT_MOVETO);
  PathAdd(dc, r, t, PT_LINETO);
  PathAdd(dc, r, b, PT_LINETO);
  // The flag draws the fourth side back to the first corner, so no fifth point is stored.
  PathAdd(dc, l, b, PT_LINETO | PT_CLOSEFIGURE);
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  PV_DC_OR(FALSE);
  if (dc->inPath) {
    PathRect(dc, l, t, r, b);
    return TRUE;
  }
  RECT box = dc->ToTargetRect(l, t, r, b);
  DrawShape(dc, box, [](int a, int c, int d, int e) { return RectSet::FromRect(a, c, d, e); });
  return TRUE;
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h) {
  PV_DC_OR(FALSE);
  if (dc->inPath) {
    PathRect(dc, l, t, r, b);
    return TRUE;
  }
  RECT box = dc->ToTargetRect(l, t, r, b);
  int ew = static_cast<int>(std::lround(std::abs(w * dc->ScaleX()))),
      eh = static_cast<int>(std::lround(std::abs(h * dc->ScaleY())));
  DrawShape(dc, box, [&](int a, int c, int d, int e) {
    // DrawShape calls this again with the inner box, whose corners must shrink by the same amount
    // to keep the ring even. A box 100 wide with a pen of 2 has an inner width of 96, so shrink is
    // 4 and a corner width of 20 becomes 16.
    int shrink = (box.right - box.left) - (d - a);
    return RoundRectSpans(a, c, d, e, std::max(0, ew - shrink), std::max(0, eh - shrink));
  });
  return TRUE;
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
  PV_DC_OR(FALSE);
  if (dc->inPath) {
    // Four Bézier quarters.
    double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0, k = 0.5523;
    // PathAdd takes whole logical units, so the computed points are rounded first.
    auto add = [&](double x, double y, BYTE ty) {
      PathAdd(dc, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), ty);
    };
    // One start point and twelve curve points make four quarters, going from the right through t
    // to the left and back. The factor k is the usual one for a quarter circle: with a radius of
    // 100 the handles are 55 units long.
    add(cx + rx, cy, PT_MOVETO);
    add(cx + rx, cy - k * ry, PT_BEZIERTO);
    add(cx + k * rx, cy - ry, PT_BEZIERTO);
    add(cx, cy - ry, PT_BEZIERTO);
    add(cx - k * rx, cy - ry, PT_BEZIERTO);
    add(cx - rx, cy - k * ry, PT_BEZIERTO);
    add(cx - rx, cy, PT_BEZIERTO);
    add(cx - rx, cy + k * ry, PT_BEZIERTO);
    add(cx - k * rx, cy + ry, PT_BEZIERTO);
    add(cx, cy + ry, PT_BEZIERTO);
    add(cx + k * rx, cy + ry, PT_BEZIERTO);
    add(cx + rx, cy + k * ry, PT_BEZIERTO);
    add(cx + rx, cy, PT_BEZIERTO | PT_CLOSEFIGURE);
    return TRUE;
  }
  RECT box = dc->ToTargetRect(l, t, r, b);
  DrawShape(dc, box, [](int a, int c, int d, int e) { return EllipseSpans(a, c, d, e); });
  return TRUE;
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  PV_DC_OR(FALSE);
  // Unlike a plain line, the arc includes its last pixel.
  StrokeTarget(dc, Rounded(ArcPoints(dc, l, t, r, b, xs, ys, xe, ye)), false, true);
  return TRUE;
}

BOOL ArcTo(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  PV_DC_OR(FALSE);
  auto pts = Rounded(ArcPoints(dc, l, t, r, b, xs, ys, xe, ye));
  if (pts.empty()) return FALSE;
  // The line from the current position to the arc and the arc itself are stroked as one, so a dash
  // pattern runs on across the joint.
  std::vector<POINT> all{dc->ToTargetPt(dc->st.cur.x, dc->st.cur.y)};
  all.insert(all.end(), pts.begin(), pts.end());
  StrokeTarget(dc, all, false, false);
  // The current position moves to the arc's end (logical).
  POINT endT = pts.back();
  // The arc's end is known in target pixels, while the current position is kept in logical units.
  // The system origin must go before DPtoLP, which knows nothing of it.
  POINT d{endT.x - dc->sysOrigin.x, endT.y - dc->sysOrigin.y};
  DPtoLP(hdc, &d, 1);
  dc->st.cur = d;
  return TRUE;
}

// Both shapes are closed outlines of the same arc. A chord closes straight from its end to its
// start; for a pie the added centre point makes that closing line pass through the middle. The
// fill comes first so that the pen stays visible on top of it.
static BOOL ChordOrPie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, bool pie) {
  PV_DC_OR(FALSE);
  auto pts = Rounded(ArcPoints(dc, l, t, r, b, xs, ys, xe, ye));
  if (pie) {
    RECT box = dc->ToTargetRect(l, t, r, b);
    pts.push_back(POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2});
  }
  FillTargetPolygon(dc, {pts});
  StrokeTarget(dc, pts, true, false);
  return TRUE;
}
BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ChordOrPie(hdc, l, t, r, b, xs, ys, xe, ye, false);
}
BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ChordOrPie(hdc, l, t, r, b, xs, ys, xe, ye, true);
}

BOOL Polygon(HDC hdc, const POINT* pts, int count) {
  INT c = count;
  return PolyPolygon(hdc, pts, &c, 1);
}

BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polys) {
  PV_DC_OR(FALSE);
  if (!pts || !counts || polys <= 0) return FALSE;
  std::vector<std::vector<POINT>> fill, outline;
  const POINT* p = pts;
  for (int i = 0; i < polys; ++i) {
    if (counts[i] < 2) return FALSE;
    std::vector<POINT> f, o;
    for (int k = 0; k < counts[i]; ++k) {
      // Two versions of each point are needed: the fill wants edges and the outline wants pixels.
      // They differ in a mirrored layout, where x = 0 in a DC 200 wide is edge 200 for the fill
      // and pixel 199 for the outline.
      POINT d = dc->ToDevicePt(p[k].x, p[k].y);
      f.push_back(POINT{d.x + dc->sysOrigin.x, d.y + dc->sysOrigin.y});
      o.push_back(dc->ToTargetPt(p[k].x, p[k].y));
    }
    if (dc->inPath) {
      PathAdd(dc, p[0].x, p[0].y, PT_MOVETO);
      for (int k = 1; k < counts[i]; ++k)
        PathAdd(dc, p[k].x, p[k].y, k + 1 == counts[i] ? (PT_LINETO | PT_CLOSEFIGURE) : PT_LINETO);
    }
    fill.push_back(f);
    outline.push_back(o);
    p += counts[i];
  }
  if (dc->inPath) return TRUE;
  // All polygons are filled in one call, so the fill mode can turn overlaps into holes. The
  // outlines are independent and are drawn one by one afterwards.
  FillTargetPolygon(dc, fill);
  for (auto& o : outline) StrokeTarget(dc, o, true, false);
  return TRUE;
}

BOOL PolyBezier(HDC hdc, const POINT* pts, DWORD count) {
  PV_DC_OR(FALSE);
  // A start point plus three for each curve: 4 and 7 are accepted, 6 is refused because 5 is no
  // multiple of 3.
  if (!pts || count < 4 || (count - 1) % 3) return FALSE;
  if (dc->inPath) {
    PathAdd(dc, pts[0].x, pts[0].y, PT_MOVETO);
    for (DWORD i = 1; i < count; ++i) PathAdd(dc, pts[i].x, pts[i].y, PT_BEZIERTO);
    return TRUE;
  }
  std::vector<std::pair<double, double>> v;
  POINT s = dc->ToTargetPt(pts[0].x, pts[0].y);
  v.push_back({static_cast<double>(s.x), static_cast<double>(s.y)});
  for (DWORD i = 1; i + 2 < count; i += 3) {
    POINT a = dc->ToTargetPt(pts[i].x, pts[i].y), b = dc->ToTargetPt(pts[i + 1].x, pts[i + 1].y),
          c = dc->ToTargetPt(pts[i + 2].x, pts[i + 2].y);
    // Each curve starts at the last point stored, which is the end of the one before.
    Bezier(v, v.back().first, v.back().second, a.x, a.y, b.x, b.y, c.x, c.y);
  }
  StrokeTarget(dc, Rounded(v), false, true);
  return TRUE;
}

BOOL PolyBezierTo(HDC hdc, const POINT* pts, DWORD count) {
  PV_DC_OR(FALSE);
  if (!pts || count < 3 || count % 3) return FALSE;
  std::vector<POINT> all{dc->st.cur};
  all.insert(all.end(), pts, pts + count);
  if (dc->inPath) {
    if (dc->path.empty()) PathAdd(dc, dc->st.cur.x, dc->st.cur.y, PT_MOVETO);
    for (DWORD i = 0; i < count; ++i) PathAdd(dc, pts[i].x, pts[i].y, PT_BEZIERTO);
    dc->st.cur = pts[count - 1];
    return TRUE;
  }
  // The position can move before the drawing because the old one is already the first entry of
  // all. That extra entry also gives PolyBezier the count it demands, 3 points becoming 4.
  dc->st.cur = pts[count - 1];
  return PolyBezier(hdc, all.data(), static_cast<DWORD>(all.size()));
}

// ---- paths ----------------------------------------------------------------------------------------------
BOOL BeginPath(HDC hdc) {
  PV_DC_OR(FALSE);
  // inPath means that calls are being recorded, pathDone that a finished path is ready for use.
  // EndPath moves from the first to the second, and starting again discards what was there.
  dc->inPath = true;
  dc->pathDone = false;
  dc->path.clear();
  return TRUE;
}
BOOL EndPath(HDC hdc) {
  PV_DC_OR(FALSE);
  if (!dc->inPath) return FALSE;
  dc->inPath = false;
  dc->pathDone = true;
  return TRUE;
}
BOOL AbortPath(HDC hdc) {
  PV_DC_OR(FALSE);
  dc->inPath = dc->pathDone = false;
  dc->path.clear();
  return TRUE;
}
BOOL CloseFigure(HDC hdc) {
  PV_DC_OR(FALSE);
  if (!dc->inPath || dc->path.empty()) return FALSE;
  // Closing marks the last point and adds none; the line back is drawn when the path is stroked.
  dc->path.back().type |= PT_CLOSEFIGURE;
  return TRUE;
}
BOOL FlattenPath(HDC hdc) {
  PV_DC_OR(FALSE);
  if (!dc->pathDone) return FALSE;
  std::vector<bool> closed;
  auto figs = PathFigures(dc, &closed);
  dc->path.clear();
  for (size_t f = 0; f < figs.size(); ++f)
    for (size_t i = 0; i < figs[f].size(); ++i) {
      BYTE t = i == 0 ? PT_MOVETO : PT_LINETO;
      if (closed[f] && i + 1 == figs[f].size()) t |= PT_CLOSEFIGURE;
      // Stored directly because the points are already in target coordinates; PathAdd would map
      // them again.
      dc->path.push_back(PathPoint{figs[f][i].first, figs[f][i].second, t});
    }
  return TRUE;
}
static BOOL PathOp(HDC hdc, bool fill, bool stroke) {
  PV_DC_OR(FALSE);
  if (!dc->pathDone) return FALSE;
  std::vector<bool> closed;
  auto figs = PathFigures(dc, &closed);
  // The fill goes first so that the stroke lies over its edge. Afterwards the path is used up, and
  // a second call fails until a new one has been recorded.
  if (fill) FillTargetPolygon(dc, PathPolys(dc));
  if (stroke)
    for (size_t i = 0; i < figs.size(); ++i) StrokeTarget(dc, Rounded(figs[i]), closed[i] || fill, false);
  dc->path.clear();
  dc->pathDone = false;
  return TRUE;
}
BOOL FillPath(HDC hdc) { return PathOp(hdc, true, false); }
BOOL StrokePath(HDC hdc) { return PathOp(hdc, false, true); }
BOOL StrokeAndFillPath(HDC hdc) { return PathOp(hdc, true, true); }

HRGN PathToRegion(HDC hdc) {
  PV_DC_OR(nullptr);
  if (!dc->pathDone) return nullptr;
  RectSet rl = PolygonRectSet(PathPolys(dc), dc->st.polyFill);
  // Regions used as clips are in device coordinates, so the system origin comes off the path's
  // target coordinates.
  rl.Offset(-dc->sysOrigin.x, -dc->sysOrigin.y);
  dc->path.clear();
  dc->pathDone = false;
  return NewRegion(std::move(rl));
}

BOOL SelectClipPath(HDC hdc, int mode) {
  HRGN rgn = PathToRegion(hdc);
  if (!rgn) return FALSE;
  int r = ExtSelectClipRgn(hdc, rgn, mode);
  // The clip took a copy of the rectangles, so the temporary region can go.
  DeleteObject(rgn);
  return r != ERROR;
}

int GetPath(HDC hdc, LPPOINT pts, LPBYTE types, int count) {
  PV_DC_OR(-1);
  if (!dc->pathDone) return -1;
  int n = static_cast<int>(dc->path.size());
  // A count of 0 asks for the number of points, so a caller can size its arrays first. An array
  // that is too small gets nothing, and the path remains available afterwards.
  if (count == 0) return n;
  if (count < n || !pts || !types) return -1;
  for (int i = 0; i < n; ++i) {
    POINT p{static_cast<LONG>(std::lround(dc->path[i].x - dc->sysOrigin.x)),
            static_cast<LONG>(std::lround(dc->path[i].y - dc->sysOrigin.y))};
    DPtoLP(hdc, &p, 1);
    pts[i] = p;
    types[i] = dc->path[i].type;
  }
  return n;
}

// ---- rectangle fills ------------------------------------------------------------------------------------
int FillRect(HDC hdc, const RECT* rc, HBRUSH brush) {
  PV_DC_OR(0);
  if (!rc) return 0;
  // A small integer brush is a system colour index plus one.
  if (reinterpret_cast<uintptr_t>(brush) > 0 && reinterpret_cast<uintptr_t>(brush) <= PV_SYSCOLOR_COUNT)
    brush = SysBrush(static_cast<int>(reinterpret_cast<uintptr_t>(brush)) - 1);
  // Small integers have been replaced by now, 6 becoming the system brush with index 5, so what is
  // left must be a real brush.
  if (!As<Brush>(brush, Kind::Brush)) return 0;
  RECT t = dc->ToTargetRect(rc->left, rc->top, rc->right, rc->bottom);
  if (rc->right <= rc->left || rc->bottom <= rc->top) return 1;
  FillTargetRect(dc, t, brush, PATCOPY);
  return 1;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush) {
  PV_DC_OR(0);
  if (!rc || !As<Brush>(brush, Kind::Brush)) return 0;
  if (rc->right <= rc->left || rc->bottom <= rc->top) return 1;
  RECT t = dc->ToTargetRect(rc->left, rc->top, rc->right, rc->bottom);
  RectSet outer = RectSet::FromRect(t.left, t.top, t.right, t.bottom);
  // The frame is one target pixel thick whatever the mapping. The max keeps a narrow rectangle
  // from turning inside out: with a width of 1 the inner part runs from left + 1 to left + 1, is
  // empty, and the whole column is painted.
  RectSet inner =
      RectSet::FromRect(t.left + 1, t.top + 1, std::max(t.left + 1, t.right - 1), std::max(t.top + 1, t.bottom - 1));
  BrushSampler s;
  if (!MakeSampler(dc, brush, &s)) return 1;
  PaintRects(dc, RectSet::Combine(outer, inner, RGN_DIFF), &s, 0, R2_COPYPEN, PATCOPY);
  return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rc) {
  PV_DC_OR(FALSE);
  if (!rc) return FALSE;
  RECT t = dc->ToTargetRect(rc->left, rc->top, rc->right, rc->bottom);
  // R2_NOT works on the destination alone, so the pixel value of 0 has no effect on a bitmap, and
  // a second call restores the picture.
  PaintRects(dc, RectSet::FromRect(t.left, t.top, t.right, t.bottom), nullptr, 0, R2_NOT, PATCOPY);
  return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  PV_DC_OR(FALSE);
  RECT t = dc->ToTargetRect(x, y, x + w, y + h);
  uint8_t r3 = (rop >> 16) & 0xFF;
  // No source bitmap is passed in, so operations that need one are refused.
  if (RopUsesSource(rop)) return FALSE;
  BrushSampler s;
  bool usesPattern = RopUsesPattern(rop);
  if (usesPattern && !MakeSampler(dc, dc->st.brush, &s)) return TRUE;
  // Only the truth table byte is passed on, put back where PaintRects looks for it: PATCOPY,
  // 0x00F00021, arrives as 0x00F00000. Negative sizes are fine, as ToTargetRect has sorted the
  // edges.
  PaintRects(dc, RectSet::FromRect(t.left, t.top, t.right, t.bottom), usesPattern ? &s : nullptr, 0, R2_COPYPEN,
             static_cast<DWORD>(r3) << 16);
  return TRUE;
}

// ---- region painting ---------------------------------------------------------------------------------------
static RectSet RegionToTarget(DC* dc, Region* r) {
  // Regions are in logical units of MM_TEXT DCs: offset by the mapping origin.
  RectSet rl;
  for (const RECT& rc : r->rl.rects) {
    RECT t = dc->ToTargetRect(rc.left, rc.top, rc.right, rc.bottom);
    rl.rects.push_back(t);
  }
  // Mirroring or scaling can reverse the order of the rectangles or make them overlap, so the set
  // is rebuilt by union. A pure shift leaves them as they were to each other.
  if (dc->Mirrored() || dc->st.mapMode != MM_TEXT) {
    RectSet out;
    for (const RECT& t : rl.rects)
      out = RectSet::Combine(out, RectSet::FromRect(t.left, t.top, t.right, t.bottom), RGN_OR);
    return out;
  }
  return rl;
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
  PV_DC_OR(FALSE);
  auto* r = As<Region>(rgn, Kind::Region);
  if (!r) return FALSE;
  BrushSampler s;
  if (!MakeSampler(dc, brush, &s)) return TRUE;
  PaintRects(dc, RegionToTarget(dc, r), &s, 0, R2_COPYPEN, PATCOPY);
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN rgn) {
  HBRUSH b = static_cast<HBRUSH>(GetCurrentObject(hdc, OBJ_BRUSH));
  return FillRgn(hdc, rgn, b);
}

BOOL InvertRgn(HDC hdc, HRGN rgn) {
  PV_DC_OR(FALSE);
  auto* r = As<Region>(rgn, Kind::Region);
  if (!r) return FALSE;
  PaintRects(dc, RegionToTarget(dc, r), nullptr, 0, R2_NOT, PATCOPY);
  return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int w, int h) {
  PV_DC_OR(FALSE);
  auto* r = As<Region>(rgn, Kind::Region);
  if (!r || w < 0 || h < 0) return FALSE;
  // The frame is the region minus the region shrunk by w, h on every side.
  RectSet target = RegionToTarget(dc, r), shrunk = target;
  // Keeps what stays covered when the region is moved both ways. For 0 to 10 and w = 2 the copies
  // span -2 to 8 and 2 to 12, which leaves 2 to 8 and a frame of two pixels at either side.
  for (int dx : {-w, w}) {
    RectSet o = target;
    o.Offset(dx, 0);
    shrunk = RectSet::Combine(shrunk, o, RGN_AND);
  }
  for (int dy : {-h, h}) {
    RectSet o = target;
    o.Offset(0, dy);
    shrunk = RectSet::Combine(shrunk, o, RGN_AND);
  }
  BrushSampler s;
  if (!MakeSampler(dc, brush, &s)) return TRUE;
  PaintRects(dc, RectSet::Combine(target, shrunk, RGN_DIFF), &s, 0, R2_COPYPEN, PATCOPY);
  return TRUE;
}
