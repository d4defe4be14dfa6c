// GDI regions (handles over the rectangle-set engine of rectset.h) and the region calls.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/gdi/gdi_internal.h"

namespace pv::gdi {

using Spans = std::vector<std::pair<int, int>>;

// Every region made in these functions is created here: the set is moved into a new heap Region,
// which is registered before its handle is returned.
HRGN NewRegion(RectSet rl) {
  auto* r = new Region();
  r->rl = std::move(rl);
  Register(r);
  return HandleOf<HRGN>(r);
}

static Region* R(HRGN h) { return As<Region>(h, Kind::Region); }

HRGN CreateRegion(RectSet set) {
  PV_GDI_LOCK;
  return NewRegion(std::move(set));
}

// Returns the rectangles by value, so the caller can use them after the lock is released. A handle
// that gives no region yields an empty set, which looks the same as a region that is empty.
RectSet RegionSet(HRGN h) {
  PV_GDI_LOCK;
  Region* r = R(h);
  return r ? r->rl : RectSet();
}

// Scan-converts a polygon set with pixel centres (x+0.5, y+0.5), keeping only
// what lies inside `limit`: a shape far larger than what can be seen costs
// the rows that can be, and coordinates anywhere in the int range are safe
// (edges are followed in doubles, spans clamped before they become ints).
static RectSet PolygonSpans(const std::vector<std::vector<POINT>>& polys, int fillMode, const RECT& limit) {
  // The extremes start crossed over, so a set without points leaves top above bottom and returns
  // empty at the check below. They are 64-bit so that bottom - top cannot overflow for points
  // anywhere in the int range.
  int64_t top = INT64_MAX, bottom = INT64_MIN;
  for (auto& p : polys)
    for (auto& pt : p) {
      top = std::min<int64_t>(top, pt.y);
      bottom = std::max<int64_t>(bottom, pt.y);
    }
  top = std::max<int64_t>(top, limit.top);
  bottom = std::min<int64_t>(bottom, limit.bottom);
  if (top >= bottom || limit.left >= limit.right) return RectSet();
  const int firstRow = static_cast<int>(top);
  std::vector<Spans> rows(static_cast<size_t>(bottom - top));
  // Pixels whose centre lies inside [x0, x1), clamped to the limit.
  auto pixelAt = [&limit](double x) {
    // Rounds to the first pixel whose centre is at or right of x: 2.5 gives 2, 2.6 gives 3. Both
    // ends of a span use this rule, so shapes sharing an edge neither overlap nor leave a gap.
    const double edge = std::ceil(x - 0.5);
    return static_cast<int>(std::clamp(edge, static_cast<double>(limit.left), static_cast<double>(limit.right)));
  };
  std::vector<std::pair<double, int>> xs;  // crossing x, winding direction
  for (int y = firstRow; y < bottom; ++y) {
    double cy = y + 0.5;
    xs.clear();
    for (auto& p : polys) {
      size_t n = p.size();
      for (size_t i = 0; i < n; ++i) {
        POINT a = p[i], b = p[(i + 1) % n];
        if (a.y == b.y) continue;
        int dir = a.y < b.y ? 1 : -1;
        // The direction is taken before this swap; afterwards a is the upper end and dir still
        // tells which way the edge ran.
        if (a.y > b.y) std::swap(a, b);
        // Vertices have whole coordinates and cy ends in .5, so a row never passes through a
        // vertex and no corner is counted twice.
        if (cy < a.y || cy >= b.y) continue;
        const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
        // For the edge (0,0)-(4,8), row 2 has cy = 2.5 and crosses at 2.5 * 4 / 8 = 1.25, which
        // pixelAt turns into pixel 1.
        xs.push_back({a.x + (cy - a.y) * dx / dy, dir});
      }
    }
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      wind += xs[i].second;
      // Two nested squares wound the same way give sums 1, 2, 1 across a row. WINDING fills all
      // three gaps, while the other mode fills gaps 0 and 2 and leaves the inner square as a hole.
      bool in = fillMode == WINDING ? wind != 0 : (i % 2) == 0;
      if (!in) continue;
      int x0 = pixelAt(xs[i].first);
      int x1 = pixelAt(xs[i + 1].first);
      if (x0 < x1) rows[static_cast<size_t>(y - firstRow)].push_back({x0, x1});
    }
  }
  return RectSet::FromSpans(firstRow, rows);
}

// Regions made from polygons and paths keep what lies within this distance
// of the origin, far past any screen; beyond it the scan would cost memory
// and time for every row.
constexpr int kRegionCoordinateLimit = 1 << 16;
constexpr RECT kRegionLimit{-kRegionCoordinateLimit, -kRegionCoordinateLimit, kRegionCoordinateLimit,
                            kRegionCoordinateLimit};

// The corners may come in either order. For the box 0,0,4,4, row 0 has dy = -0.75 and half = 1.32,
// giving the span [1, 3); row 1 has half = 1.94 and fills [0, 4).
RectSet EllipseSpans(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (r - l < 1 || b - t < 1) return RectSet();
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0;
  std::vector<Spans> rows(b - t);
  for (int y = t; y < b; ++y) {
    double dy = (y + 0.5 - cy) / ry;
    double k = 1 - dy * dy;
    if (k < 0) continue;
    double half = rx * std::sqrt(k);
    int x0 = static_cast<int>(std::ceil(cx - half - 0.5));
    int x1 = static_cast<int>(std::ceil(cx + half - 0.5));
    if (x0 < l) x0 = l;
    if (x1 > r) x1 = r;
    if (x0 < x1) rows[y - t].push_back({x0, x1});
  }
  return RectSet::FromSpans(t, rows);
}

RectSet RoundRectSpans(int l, int t, int r, int b, int ew, int eh) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  // The corner ellipse is limited to the rectangle, so opposite corners can meet but not overlap.
  // Below two pixels either way there is no rounding left and the plain rectangle is returned.
  ew = std::min(std::abs(ew), r - l);
  eh = std::min(std::abs(eh), b - t);
  if (ew < 2 || eh < 2) return RectSet::FromRect(l, t, r, b);
  double rx = ew / 2.0, ry = eh / 2.0;
  std::vector<Spans> rows(b - t);
  for (int y = t; y < b; ++y) {
    double py = y + 0.5;
    double inset = 0;
    double cyTop = t + ry, cyBot = b - ry;
    // dy is the distance into the upper or lower corner band as a fraction of ry, and 0 between
    // them. With 0,0,10,10 and corners of 4 by 4, row 0 has dy = 0.75 and inset 0.68, so it covers
    // [1, 9).
    double dy = py < cyTop ? (cyTop - py) / ry : (py > cyBot ? (py - cyBot) / ry : 0);
    if (dy > 1) continue;
    inset = rx - rx * std::sqrt(1 - dy * dy);
    int x0 = static_cast<int>(std::ceil(l + inset - 0.5));
    int x1 = static_cast<int>(std::ceil(r - inset - 0.5));
    if (x0 < x1) rows[y - t].push_back({x0, x1});
  }
  return RectSet::FromSpans(t, rows);
}

RectSet PolygonRectSet(const std::vector<std::vector<POINT>>& polys, int fillMode, const RECT* pLimit) {
  return PolygonSpans(polys, fillMode, pLimit ? *pLimit : kRegionLimit);
}

}  // namespace pv::gdi

using namespace pv::gdi;

HRGN CreateRectRgn(int l, int t, int r, int b) { return NewRegion(RectSet::FromRect(l, t, r, b)); }
HRGN CreateRectRgnIndirect(const RECT* rc) {
  if (!rc) return nullptr;
  return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}
HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
  return NewRegion(RoundRectSpans(l, t, r, b, w, h));
}
HRGN CreateEllipticRgn(int l, int t, int r, int b) { return NewRegion(EllipseSpans(l, t, r, b)); }
HRGN CreateEllipticRgnIndirect(const RECT* rc) {
  if (!rc) return nullptr;
  return CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom);
}
HRGN CreatePolygonRgn(const POINT* pts, int count, int mode) {
  // One point, or none, makes a valid empty region; a null array or a negative count makes no
  // region at all.
  if (!pts || count < 2) return count >= 0 && pts ? NewRegion(RectSet()) : nullptr;
  return NewRegion(PolygonSpans({std::vector<POINT>(pts, pts + count)}, mode, kRegionLimit));
}
HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polys, int mode) {
  if (!pts || !counts || polys <= 0) return nullptr;
  std::vector<std::vector<POINT>> v;
  const POINT* p = pts;
  for (int i = 0; i < polys; ++i) {
    if (counts[i] < 0) return nullptr;
    // The polygons lie end to end in pts. They are scanned together rather than united one by one,
    // so the fill mode decides what happens where they overlap.
    v.emplace_back(p, p + counts[i]);
    p += counts[i];
  }
  return NewRegion(PolygonSpans(v, mode, kRegionLimit));
}

HRGN ExtCreateRegion(const XFORM* xf, DWORD size, const RGNDATA* data) {
  if (!data || size < sizeof(RGNDATAHEADER) || data->rdh.iType != RDH_RECTANGLES) return nullptr;
  DWORD n = data->rdh.nCount;
  // The product is formed in size_t, and the whole rectangle array must fit in the given size
  // before any of it is read.
  if (sizeof(RGNDATAHEADER) + static_cast<size_t>(n) * sizeof(RECT) > size) return nullptr;
  const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
  RectSet rl;
  for (DWORD i = 0; i < n; ++i) {
    RECT r = rects[i];
    if (xf) {
      // Translation and scaling only.
      r.left = static_cast<LONG>(std::lround(r.left * xf->eM11 + xf->eDx));
      // Each edge is rounded by itself, so neighbours stay joined: at scale 1.5, [0,3) and [3,5)
      // become [0,5) and [5,8).
      r.right = static_cast<LONG>(std::lround(r.right * xf->eM11 + xf->eDx));
      r.top = static_cast<LONG>(std::lround(r.top * xf->eM22 + xf->eDy));
      r.bottom = static_cast<LONG>(std::lround(r.bottom * xf->eM22 + xf->eDy));
    }
    rl = RectSet::Combine(rl, RectSet::FromRect(r.left, r.top, r.right, r.bottom), RGN_OR);
  }
  return NewRegion(std::move(rl));
}

// Called with null data it returns the size needed; a buffer smaller than that gets 0 and is left
// untouched.
DWORD GetRegionData(HRGN h, DWORD size, LPRGNDATA data) {
  PV_GDI_LOCK;
  Region* r = R(h);
  if (!r) return 0;
  DWORD need = static_cast<DWORD>(sizeof(RGNDATAHEADER) + r->rl.rects.size() * sizeof(RECT));
  if (!data) return need;
  if (size < need) return 0;
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(r->rl.rects.size());
  data->rdh.nRgnSize = static_cast<DWORD>(r->rl.rects.size() * sizeof(RECT));
  data->rdh.rcBound = r->rl.Box();
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!r->rl.rects.empty()) std::memcpy(data->Buffer, r->rl.rects.data(), r->rl.rects.size() * sizeof(RECT));
  return need;
}

// The destination must already exist and may also be a source, since the result is complete before
// it is assigned. RGN_COPY ignores b.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  PV_GDI_LOCK;
  Region *d = R(dst), *ra = R(a), *rb = R(b);
  if (!d || !ra || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode != RGN_COPY && !rb) return ERROR;
  d->rl = mode == RGN_COPY ? ra->rl : RectSet::Combine(ra->rl, rb->rl, mode);
  return d->rl.Complexity();
}

int OffsetRgn(HRGN h, int dx, int dy) {
  PV_GDI_LOCK;
  Region* r = R(h);
  if (!r) return ERROR;
  r->rl.Offset(dx, dy);
  return r->rl.Complexity();
}

BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
  PV_GDI_LOCK;
  Region* rg = R(h);
  if (!rg) return FALSE;
  rg->rl = RectSet::FromRect(l, t, r, b);
  return TRUE;
}

BOOL PtInRegion(HRGN h, int x, int y) {
  PV_GDI_LOCK;
  Region* r = R(h);
  return r && r->rl.Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN h, const RECT* rc) {
  PV_GDI_LOCK;
  Region* r = R(h);
  if (!r || !rc) return FALSE;
  return RectSet::Combine(r->rl, RectSet::FromRect(rc->left, rc->top, rc->right, rc->bottom), RGN_AND).Empty() ? FALSE
                                                                                                               : TRUE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  PV_GDI_LOCK;
  Region *ra = R(a), *rb = R(b);
  if (!ra || !rb) return ERROR;
  // Banded lists are canonical, so equal regions have equal lists.
  if (ra->rl.rects.size() != rb->rl.rects.size()) return FALSE;
  for (size_t i = 0; i < ra->rl.rects.size(); ++i) {
    const RECT &x = ra->rl.rects[i], &y = rb->rl.rects[i];
    if (x.left != y.left || x.top != y.top || x.right != y.right || x.bottom != y.bottom) return FALSE;
  }
  return TRUE;
}

int GetRgnBox(HRGN h, LPRECT rc) {
  PV_GDI_LOCK;
  Region* r = R(h);
  if (!r || !rc) return ERROR;
  *rc = r->rl.Box();
  return r->rl.Complexity();
}

// Returns the full count even when maxCount is smaller, so a call with null out tells how large an
// array to bring.
int GdiGetRegionRects(HRGN h, RECT* out, int maxCount) {
  PV_GDI_LOCK;
  Region* r = R(h);
  if (!r) return 0;
  int n = static_cast<int>(r->rl.rects.size());
  for (int i = 0; i < n && i < maxCount && out; ++i) out[i] = r->rl.rects[i];
  return n;
}

HRGN GdiCreateRegionFromBitmap(HBITMAP hbmp, COLORREF key) {
  PV_GDI_LOCK;
  Bitmap* b = GetBitmap_(hbmp);
  if (!b) return nullptr;
  b->RawToPixels();
  b->Flush();
  std::vector<Spans> rows(b->h);
  uint32_t k = ColorToPixel(key) & 0xFFFFFF;
  for (int y = 0; y < b->h; ++y) {
    const uint32_t* row = b->Row(y);
    int start = -1;
    // Runs one step past the row, where `in` stays false, to close a run reaching the right edge:
    // with width 4 and pixels 2 and 3 kept, x = 4 adds {2, 4}.
    for (int x = 0; x <= b->w; ++x) {
      bool in = false;
      if (x < b->w)
        in = key == CLR_NONE ? (row[x] >> 24) != 0 : (PixelToColor(row[x]) != key && (row[x] & 0xFFFFFF) != k);
      if (in && start < 0) start = x;
      if (!in && start >= 0) {
        rows[y].push_back({start, x});
        start = -1;
      }
    }
  }
  return NewRegion(RectSet::FromSpans(0, rows));
}
