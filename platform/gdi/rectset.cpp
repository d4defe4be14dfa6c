// The rectangle-set engine: sets are combined band by band, each band span by
// span, and every result is put back into the canonical form.
#include "platform/gdi/rectset.h"

#include <algorithm>
#include <cstdint>

namespace pv::gdi {

// Stores a region as half-open rectangles and combines regions by set operations. The canonical
// form is a list of bands from top to bottom: rectangles with the same top share a bottom, run
// left to right and don't touch, and touching bands with equal spans are one. The band walkers and
// operator== depend on that order. Combine answers simple cases directly and otherwise cuts both
// sets at their y edges, merging spans slab by slab, with AddBand assembling the output.
RECT RectSet::Box() const {
  if (rects.empty()) return RECT{0, 0, 0, 0};
  RECT b = rects[0];
  for (const RECT& r : rects) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

bool RectSet::Contains(int x, int y) const {
  for (const RECT& r : rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

bool RectSet::Intersects(const RECT& q) const {
  // Strict comparisons: rectangles that merely share an edge don't intersect, and an empty q
  // intersects nothing.
  for (const RECT& r : rects)
    if (std::max(r.left, q.left) < std::min(r.right, q.right) && std::max(r.top, q.top) < std::min(r.bottom, q.bottom))
      return true;
  return false;
}

bool RectSet::operator==(const RectSet& o) const {
  // Compares the lists entry by entry, which amounts to comparing areas only because both sides
  // are canonical.
  return std::equal(rects.begin(), rects.end(), o.rects.begin(), o.rects.end(), [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  });
}

void RectSet::Offset(int dx, int dy) {
  // Moving all rectangles alike keeps their order, so the form needs no repair.
  for (RECT& r : rects) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

RectSet RectSet::FromRect(int l, int t, int r, int b) {
  RectSet rl;
  // Corners may come in either order; a rectangle without width or height gives the empty set.
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (l < r && t < b) rl.rects.push_back(RECT{l, t, r, b});
  return rl;
}

using Spans = std::vector<std::pair<int, int>>;

// Appends one band, merging it with the previous band when the spans match.
static void AddBand(std::vector<RECT>& out, int top, int bottom, const Spans& spans, size_t& lastBandStart) {
  // A skipped band leaves a gap, so the next band's top no longer equals the previous bottom and
  // the two stay apart.
  if (spans.empty() || top >= bottom) return;
  // Callers start with SIZE_MAX, meaning no band yet, which fails this test.
  if (lastBandStart < out.size()) {
    const RECT& first = out[lastBandStart];
    size_t n = out.size() - lastBandStart;
    if (first.bottom == top && n == spans.size()) {
      bool same = true;
      for (size_t i = 0; i < n && same; ++i)
        same = out[lastBandStart + i].left == spans[i].first && out[lastBandStart + i].right == spans[i].second;
      if (same) {
        // Bands 0 to 5 and 5 to 9 with equal spans become one band 0 to 9.
        for (size_t i = 0; i < n; ++i) out[lastBandStart + i].bottom = bottom;
        return;
      }
    }
  }
  lastBandStart = out.size();
  for (auto& s : spans) out.push_back(RECT{s.first, top, s.second, bottom});
}

RectSet RectSet::FromSpans(int top, const std::vector<Spans>& rows) {
  RectSet rl;
  size_t last = SIZE_MAX;
  for (size_t i = 0; i < rows.size(); ++i) {
    Spans s = rows[i];
    std::sort(s.begin(), s.end());
    Spans merged;
    for (auto& p : s) {
      // Empty or reversed spans are dropped.
      if (p.first >= p.second) continue;
      // Overlapping and touching spans join: {0,5} and {5,8} become {0,8}.
      if (!merged.empty() && p.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, p.second);
      else merged.push_back(p);
    }
    // Row i is one pixel high at top + i; AddBand stacks equal rows into taller rectangles.
    AddBand(rl.rects, top + static_cast<int>(i), top + static_cast<int>(i) + 1, merged, last);
  }
  return rl;
}

static Spans SpansAt(const RectSet& rl, int y) {
  Spans s;
  for (const RECT& r : rl.rects)
    if (y >= r.top && y < r.bottom) s.push_back({r.left, r.right});
  std::sort(s.begin(), s.end());
  return s;
}

static Spans CombineSpans(const Spans& a, const Spans& b, int mode) {
  // Sweep over the x edges of both span lists.
  std::vector<int> xs;
  for (auto& p : a) {
    xs.push_back(p.first);
    xs.push_back(p.second);
  }
  for (auto& p : b) {
    xs.push_back(p.first);
    xs.push_back(p.second);
  }
  std::sort(xs.begin(), xs.end());
  // Membership in either list can change only at these edges, so testing the left end of each
  // interval settles all of it. For {0,10} less {4,6} the edges 0, 4, 6, 10 give {0,4} and {6,10}.
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  auto inside = [](const Spans& s, int x) {
    for (auto& p : s)
      if (x >= p.first && x < p.second) return true;
    return false;
  };
  Spans out;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    int x0 = xs[i], x1 = xs[i + 1];
    bool ia = inside(a, x0), ib = inside(b, x0), in;
    switch (mode) {
      case RGN_AND:
        in = ia && ib;
        break;
      case RGN_OR:
        in = ia || ib;
        break;
      case RGN_XOR:
        in = ia != ib;
        break;
      case RGN_DIFF:
        in = ia && !ib;
        break;
      default:
        in = ia;
        break;
    }
    if (!in) continue;
    // Neighbouring intervals that both belong are joined, so an edge inside the result leaves no
    // seam.
    if (!out.empty() && out.back().second == x0) out.back().second = x1;
    else out.push_back({x0, x1});
  }
  return out;
}

// A rectangle and a set: each band of the set cropped to the rectangle.
// Bands that the cropping leaves alike and touching become one, so the
// result keeps the canonical form.
static RectSet CropToRect(const RECT& q, const RectSet& set) {
  RectSet out;
  size_t last = SIZE_MAX;
  Spans spans;
  const std::vector<RECT>& rs = set.rects;
  // No increment here: the inner loop moves i past the whole band, relying on its rectangles being
  // adjacent and sharing a top.
  for (size_t i = 0; i < rs.size();) {
    const int top = rs[i].top, bottom = rs[i].bottom;
    spans.clear();
    for (; i < rs.size() && rs[i].top == top; ++i) {
      const int l = std::max(rs[i].left, q.left), r = std::min(rs[i].right, q.right);
      if (l < r) spans.push_back({l, r});
    }
    // A band outside the rectangle's rows gets top >= bottom and AddBand drops it.
    AddBand(out.rects, std::max(top, q.top), std::min(bottom, q.bottom), spans, last);
  }
  return out;
}

// A set less one rectangle: bands beside the rectangle's rows stay as they
// are, the rows it crosses lose its columns. Alike touching bands merge.
static RectSet CutOutRect(const RectSet& set, const RECT& q) {
  RectSet out;
  size_t last = SIZE_MAX;
  Spans spans, cut;
  const std::vector<RECT>& rs = set.rects;
  for (size_t i = 0; i < rs.size();) {
    const int top = rs[i].top, bottom = rs[i].bottom;
    spans.clear();
    cut.clear();
    for (; i < rs.size() && rs[i].top == top; ++i) {
      const RECT& r = rs[i];
      spans.push_back({r.left, r.right});
      // With q spanning 4 to 6, a span 0 to 10 leaves 0 to 4 and 6 to 10, a span 0 to 3 stays
      // whole and one inside q vanishes.
      if (r.left < q.left) cut.push_back({r.left, std::min(r.right, q.left)});
      if (r.right > q.right) cut.push_back({std::max(r.left, q.right), r.right});
    }
    // Splits the band in three: 0 to 10 cut by rows 3 to 7 gives 0 to 3, 3 to 7 and 7 to 10. A
    // rectangle above or below the band leaves the middle empty. If q misses the columns, cut
    // equals spans and AddBand rejoins the pieces.
    const int midTop = std::clamp(q.top, top, bottom), midBottom = std::clamp(q.bottom, midTop, bottom);
    AddBand(out.rects, top, midTop, spans, last);
    AddBand(out.rects, midTop, midBottom, cut, last);
    AddBand(out.rects, midBottom, bottom, spans, last);
  }
  return out;
}

RectSet RectSet::Combine(const RectSet& a, const RectSet& b, int mode) {
  if (mode == RGN_COPY) return a;
  if (mode == RGN_AND && (a.Empty() || b.Empty())) return RectSet();
  if ((mode == RGN_OR || mode == RGN_XOR) && b.Empty()) return a;
  if ((mode == RGN_OR || mode == RGN_XOR) && a.Empty()) return b;
  if (mode == RGN_DIFF && (a.Empty() || b.Empty())) return a;
  // Fast path: two single rectangles intersected.
  if (mode == RGN_AND && a.rects.size() == 1 && b.rects.size() == 1) {
    const RECT &r = a.rects[0], &s = b.rects[0];
    // FromRect swaps reversed edges, so the right edge is kept from falling below the left. For 0
    // to 5 and 8 to 12 both become 8, giving the empty set, where swapping would invent 5 to 8.
    return FromRect(std::max(r.left, s.left), std::max(r.top, s.top),
                    std::max(std::max(r.left, s.left), std::min(r.right, s.right)),
                    std::max(std::max(r.top, s.top), std::min(r.bottom, s.bottom)));
  }
  // A fill or a blit under a clip of several rectangles.
  if (mode == RGN_AND && a.rects.size() == 1) return CropToRect(a.rects[0], b);
  if (mode == RGN_AND && b.rects.size() == 1) return CropToRect(b.rects[0], a);
  // A window's area less a sibling or child above it.
  if (mode == RGN_DIFF && b.rects.size() == 1) return CutOutRect(a, b.rects[0]);
  std::vector<int> ys;
  for (const RECT& r : a.rects) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  for (const RECT& r : b.rects) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  std::sort(ys.begin(), ys.end());
  // Between two neighbouring y edges neither set changes, so one sample at the top of the slab
  // stands for all its rows.
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  RectSet out;
  size_t last = SIZE_MAX;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    Spans s = CombineSpans(SpansAt(a, ys[i]), SpansAt(b, ys[i]), mode);
    // Slabs split only by an edge that doesn't show in the result merge again here.
    AddBand(out.rects, ys[i], ys[i + 1], s, last);
  }
  return out;
}

}  // namespace pv::gdi
