// CPoint, CSize, CRect and the rectangle functions over RECT/POINT.
//
// The classes add no data to POINT/SIZE/RECT, so a CRect can be passed
// wherever an LPRECT is expected and TopLeft()/BottomRight() can hand out
// references into the rectangle (callers convert those in place).
//
// Rectangle rules: a rectangle covers [left,right) x [top,bottom); it is
// empty when right <= left or bottom <= top. Intersections that come out
// empty are stored as (0,0,0,0); unions ignore empty operands.
#pragma once

#include "platform/base/wintypes.h"

// ---- free functions (null pointers fail and change nothing) ---------------------
BOOL SetRect(LPRECT rc, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rc);
BOOL CopyRect(LPRECT dst, const RECT* src);
// A null pointer counts as empty here, so the result is TRUE rather than a failure.
BOOL IsRectEmpty(const RECT* rc);
BOOL PtInRect(const RECT* rc, POINT pt);
BOOL OffsetRect(LPRECT rc, int dx, int dy);
BOOL InflateRect(LPRECT rc, int dx, int dy);
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);
// Returns TRUE even when nothing was cut away and dst is just a copy of a; FALSE means a was empty
// or wholly covered, or a pointer was null.
BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);

// CPoint's operators return these types by value. Declaring them needs only the names, but the
// bodies need the full classes and so stand at the end of the header.
class CSize;
class CRect;

// The operand type decides the result type: a point plus or minus a SIZE is again a point, while a
// point minus a point is the CSize between them.
class CPoint : public POINT {
 public:
  CPoint() noexcept : POINT{0, 0} {}
  CPoint(int initX, int initY) noexcept : POINT{initX, initY} {}
  // Left implicit so that functions returning a plain POINT can feed CPoint parameters and
  // variables directly.
  CPoint(POINT pt) noexcept : POINT(pt) {}  // NOLINT
  explicit CPoint(SIZE size) noexcept : POINT{size.cx, size.cy} {}
  // Packed coordinates (x in the low word, y in the high word, both signed).
  explicit CPoint(LPARAM packed) noexcept
      : POINT{static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))} {}

  void Offset(int dx, int dy) noexcept {
    x += dx;
    y += dy;
  }
  void Offset(POINT pt) noexcept { Offset(pt.x, pt.y); }
  void Offset(SIZE size) noexcept { Offset(size.cx, size.cy); }
  void SetPoint(int X, int Y) noexcept {
    x = X;
    y = Y;
  }

  bool operator==(POINT pt) const noexcept { return x == pt.x && y == pt.y; }
  bool operator!=(POINT pt) const noexcept { return !(*this == pt); }
  // Two CPoints compare through this one, so C++20's reversed candidate is
  // never an equal match.
  bool operator==(const CPoint& pt) const noexcept { return *this == static_cast<POINT>(pt); }
  void operator+=(SIZE size) noexcept { Offset(size); }
  // Subtraction is done by offsetting with negated values, so Offset stays the one place that
  // changes the coordinates.
  void operator-=(SIZE size) noexcept { Offset(-size.cx, -size.cy); }
  void operator+=(POINT pt) noexcept { Offset(pt); }
  void operator-=(POINT pt) noexcept { Offset(-pt.x, -pt.y); }

  CPoint operator+(SIZE size) const noexcept { return CPoint(x + size.cx, y + size.cy); }
  CPoint operator-(SIZE size) const noexcept { return CPoint(x - size.cx, y - size.cy); }
  CPoint operator-() const noexcept { return CPoint(-x, -y); }
  CPoint operator+(POINT pt) const noexcept { return CPoint(x + pt.x, y + pt.y); }
  CSize operator-(POINT pt) const noexcept;
  CRect operator+(const RECT* rc) const noexcept;
  CRect operator-(const RECT* rc) const noexcept;
};

class CSize : public SIZE {
 public:
  CSize() noexcept : SIZE{0, 0} {}
  CSize(int initCX, int initCY) noexcept : SIZE{initCX, initCY} {}
  CSize(SIZE size) noexcept : SIZE(size) {}  // NOLINT
  explicit CSize(POINT pt) noexcept : SIZE{pt.x, pt.y} {}
  // The SHORT casts sign-extend each half, low word to cx and high word to cy: 0xFFFE0003 gives cx
  // = 3, cy = -2.
  explicit CSize(DWORD packed) noexcept
      : SIZE{static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))} {}

  bool operator==(SIZE size) const noexcept { return cx == size.cx && cy == size.cy; }
  bool operator!=(SIZE size) const noexcept { return !(*this == size); }
  // Two CSizes compare through this one, so C++20's reversed candidate is
  // never an equal match.
  bool operator==(const CSize& size) const noexcept { return *this == static_cast<SIZE>(size); }
  void operator+=(SIZE size) noexcept {
    cx += size.cx;
    cy += size.cy;
  }
  void operator-=(SIZE size) noexcept {
    cx -= size.cx;
    cy -= size.cy;
  }
  void SetSize(int CX, int CY) noexcept {
    cx = CX;
    cy = CY;
  }

  CSize operator+(SIZE size) const noexcept { return CSize(cx + size.cx, cy + size.cy); }
  CSize operator-(SIZE size) const noexcept { return CSize(cx - size.cx, cy - size.cy); }
  CSize operator-() const noexcept { return CSize(-cx, -cy); }
  CPoint operator+(POINT pt) const noexcept { return CPoint(pt.x + cx, pt.y + cy); }
  // The point is the value subtracted from, despite standing on the right: CSize(3,4) -
  // POINT{10,10} gives (7,6).
  CPoint operator-(POINT pt) const noexcept { return CPoint(pt.x - cx, pt.y - cy); }
  CRect operator+(const RECT* rc) const noexcept;
  CRect operator-(const RECT* rc) const noexcept;
};

// Nothing here keeps the corners in order: constructors and setters store what they are given, and
// an inverted rectangle counts as empty. Call NormalizeRect before hit tests or set operations
// when the corners may be swapped.
class CRect : public RECT {
 public:
  CRect() noexcept : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) noexcept : RECT{l, t, r, b} {}
  CRect(const RECT& rc) noexcept : RECT(rc) {}                           // NOLINT
  // A null pointer yields the zero rectangle, so code building a CRect from an optional RECT needs
  // no test of its own.
  CRect(const RECT* rc) noexcept : RECT(rc ? *rc : RECT{0, 0, 0, 0}) {}  // NOLINT
  // The size is added to the corner: point (10,20) with size (30,40) gives (10,20,40,60).
  CRect(POINT pt, SIZE size) noexcept : RECT{pt.x, pt.y, pt.x + size.cx, pt.y + size.cy} {}
  CRect(POINT topLeft, POINT bottomRight) noexcept : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

  // Negative for an inverted rectangle: left 10 and right 4 give -6.
  int Width() const noexcept { return right - left; }
  int Height() const noexcept { return bottom - top; }
  CSize Size() const noexcept { return CSize(Width(), Height()); }
  // References into the rectangle: callers convert corners in place.
  CPoint& TopLeft() noexcept { return *reinterpret_cast<CPoint*>(&left); }
  // Relies on right and bottom being adjacent in RECT, in the same order as x and y in POINT.
  // Writing through the reference changes the rectangle, and the reference must not outlive it.
  CPoint& BottomRight() noexcept { return *reinterpret_cast<CPoint*>(&right); }
  const CPoint& TopLeft() const noexcept { return *reinterpret_cast<const CPoint*>(&left); }
  const CPoint& BottomRight() const noexcept { return *reinterpret_cast<const CPoint*>(&right); }
  // Integer division drops the fraction toward zero, so (0,0,5,5) has its centre at (2,2).
  CPoint CenterPoint() const noexcept { return CPoint((left + right) / 2, (top + bottom) / 2); }

  // These conversions let a CRect be passed by name to the free functions; a const CRect offers
  // only the read-only pointer.
  operator LPRECT() noexcept { return this; }         // NOLINT
  operator LPCRECT() const noexcept { return this; }  // NOLINT

  BOOL IsRectEmpty() const noexcept { return right <= left || bottom <= top; }
  // Stricter than IsRectEmpty: (5,5,5,5) is empty but not null.
  BOOL IsRectNull() const noexcept { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // The right and bottom edges are outside: (0,0,10,10) contains (9,9) but not (10,9). An empty
  // rectangle contains no point.
  BOOL PtInRect(POINT pt) const noexcept { return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom; }

  void SetRect(int l, int t, int r, int b) noexcept {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  void SetRect(POINT topLeft, POINT bottomRight) noexcept {
    SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
  }
  void SetRectEmpty() noexcept { SetRect(0, 0, 0, 0); }
  // A null src leaves the rectangle as it was, unlike the pointer constructor, which produces
  // zeros.
  void CopyRect(const RECT* src) noexcept {
    if (src) *static_cast<RECT*>(this) = *src;
  }
  // The :: is required: inside the class the plain name finds this member and hides the free
  // function. A null rc compares unequal.
  BOOL EqualRect(const RECT* rc) const noexcept { return ::EqualRect(this, rc); }

  // Both sides move, so the width grows by twice x: (10,10,20,20) inflated by 2, 3 becomes
  // (8,7,22,23).
  void InflateRect(int x, int y) noexcept {
    left -= x;
    top -= y;
    right += x;
    bottom += y;
  }
  void InflateRect(SIZE size) noexcept { InflateRect(size.cx, size.cy); }
  // The four fields of rc are read as margins, one for each side, not as a position. rc must not
  // be null.
  void InflateRect(const RECT* rc) noexcept {
    left -= rc->left;
    top -= rc->top;
    right += rc->right;
    bottom += rc->bottom;
  }
  void InflateRect(int l, int t, int r, int b) noexcept {
    left -= l;
    top -= t;
    right += r;
    bottom += b;
  }
  // Deflating by more than half the size inverts the rectangle instead of stopping at zero:
  // (0,0,4,4) by 3, 3 gives (3,3,1,1), which IsRectEmpty reports as empty.
  void DeflateRect(int x, int y) noexcept { InflateRect(-x, -y); }
  void DeflateRect(SIZE size) noexcept { InflateRect(-size.cx, -size.cy); }
  void DeflateRect(const RECT* rc) noexcept {
    left += rc->left;
    top += rc->top;
    right -= rc->right;
    bottom -= rc->bottom;
  }
  void DeflateRect(int l, int t, int r, int b) noexcept {
    left += l;
    top += t;
    right -= r;
    bottom -= b;
  }

  void OffsetRect(int x, int y) noexcept {
    left += x;
    top += y;
    right += x;
    bottom += y;
  }
  void OffsetRect(POINT pt) noexcept { OffsetRect(pt.x, pt.y); }
  void OffsetRect(SIZE size) noexcept { OffsetRect(size.cx, size.cy); }
  // bottom must be set first, because Height() still needs the old top. With top 5 and bottom 15,
  // moving to 20 gives bottom 30, then top 20.
  void MoveToY(int y) noexcept {
    bottom = Height() + y;
    top = y;
  }
  // Same order as MoveToY: Width() has to be read before left changes.
  void MoveToX(int x) noexcept {
    right = Width() + x;
    left = x;
  }
  void MoveToXY(int x, int y) noexcept {
    MoveToX(x);
    MoveToY(y);
  }
  void MoveToXY(POINT pt) noexcept { MoveToXY(pt.x, pt.y); }
  void NormalizeRect() noexcept;

  // This rectangle may itself be one of the operands; its old contents are otherwise replaced.
  BOOL IntersectRect(const RECT* a, const RECT* b) noexcept { return ::IntersectRect(this, a, b); }
  BOOL UnionRect(const RECT* a, const RECT* b) noexcept { return ::UnionRect(this, a, b); }
  BOOL SubtractRect(const RECT* a, const RECT* b) noexcept { return ::SubtractRect(this, a, b); }

  // The cast selects RECT's own assignment; assigning to *this directly would call this operator
  // again without end.
  CRect& operator=(const RECT& rc) noexcept {
    static_cast<RECT&>(*this) = rc;
    return *this;
  }
  bool operator==(const RECT& rc) const noexcept { return ::EqualRect(this, &rc) != FALSE; }
  bool operator!=(const RECT& rc) const noexcept { return !(*this == rc); }
  // Two CRects compare through this one, so C++20's reversed candidate is
  // never an equal match.
  bool operator==(const CRect& rc) const noexcept { return *this == static_cast<const RECT&>(rc); }
  void operator+=(POINT pt) noexcept { OffsetRect(pt); }
  void operator+=(SIZE size) noexcept { OffsetRect(size); }
  // With a RECT pointer, += widens each side by a margin, whereas with a POINT or SIZE it moves
  // the rectangle.
  void operator+=(const RECT* rc) noexcept { InflateRect(rc); }
  void operator-=(POINT pt) noexcept { OffsetRect(-pt.x, -pt.y); }
  void operator-=(SIZE size) noexcept { OffsetRect(-size.cx, -size.cy); }
  void operator-=(const RECT* rc) noexcept { DeflateRect(rc); }
  // Passing this as both target and operand works because the free function finishes its result
  // before storing it. Without overlap the rectangle becomes all zeros.
  void operator&=(const RECT& rc) noexcept { ::IntersectRect(this, this, &rc); }
  // An empty rectangle takes over rc unchanged, so a default CRect can be the start value for
  // gathering a bounding box.
  void operator|=(const RECT& rc) noexcept { ::UnionRect(this, this, &rc); }

  CRect operator+(POINT pt) const noexcept {
    CRect r(*this);
    r.OffsetRect(pt);
    return r;
  }
  CRect operator-(POINT pt) const noexcept {
    CRect r(*this);
    r.OffsetRect(-pt.x, -pt.y);
    return r;
  }
  CRect operator+(SIZE size) const noexcept {
    CRect r(*this);
    r.OffsetRect(size);
    return r;
  }
  CRect operator-(SIZE size) const noexcept {
    CRect r(*this);
    r.OffsetRect(-size.cx, -size.cy);
    return r;
  }
  CRect operator+(const RECT* rc) const noexcept {
    CRect r(*this);
    r.InflateRect(rc);
    return r;
  }
  CRect operator-(const RECT* rc) const noexcept {
    CRect r(*this);
    r.DeflateRect(rc);
    return r;
  }
  // The BOOL result is dropped; callers detect a missing overlap by testing the returned rectangle
  // with IsRectEmpty.
  CRect operator&(const RECT& rc) const noexcept {
    CRect r;
    ::IntersectRect(&r, this, &rc);
    return r;
  }
  CRect operator|(const RECT& rc) const noexcept {
    CRect r;
    ::UnionRect(&r, this, &rc);
    return r;
  }
};

inline CSize CPoint::operator-(POINT pt) const noexcept { return CSize(x - pt.x, y - pt.y); }
// Moves a copy of *rc by the point: (1,2) + (0,0,10,10) gives (1,2,11,12). A null rc is treated as
// the zero rectangle.
inline CRect CPoint::operator+(const RECT* rc) const noexcept { return CRect(rc) + *this; }
// The rectangle is moved back by the point, although the point is written first: (1,2) -
// (10,10,20,20) gives (9,8,19,18).
inline CRect CPoint::operator-(const RECT* rc) const noexcept { return CRect(rc) - *this; }
inline CRect CSize::operator+(const RECT* rc) const noexcept { return CRect(rc) + *this; }
// As with CPoint, the size is subtracted from both corners, so the rectangle moves and keeps its
// dimensions.
inline CRect CSize::operator-(const RECT* rc) const noexcept { return CRect(rc) - *this; }
