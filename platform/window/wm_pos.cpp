// Window geometry: coordinates, the non-client frame, SetWindowPos and
// ShowWindow, minimise/maximise, hit testing, shapes and layering.
#include <algorithm>
#include <cstring>

#include "platform/base/handletable.h"
#include "platform/gdi/gdi_private.h"
#include "platform/window/wm_internal.h"

using namespace pv::wm;

namespace pv::wm {

bool Mirrored(const Wnd* w) { return w && (w->exStyle & WS_EX_LAYOUTRTL) != 0; }

// w->rect is relative to the parent's client area, so the place on screen is found by climbing:
// ClientOrigin asks ScreenClient, which asks here again for the parent, until a top-level window
// ends it. In a mirrored parent x runs leftwards from its origin: with origin 500, 10 to 60
// becomes 440 to 490.
RECT ScreenRect(const Wnd* w) {
  if (!w) return RECT{};
  if (!w->parent || w->parent == Desktop() || w->parent == MessageRoot()) return w->rect;
  const Wnd* p = w->parent;
  POINT org = ClientOrigin(p);
  if (Mirrored(p))
    return RECT{org.x - w->rect.right, org.y + w->rect.top, org.x - w->rect.left, org.y + w->rect.bottom};
  return RectOffset(w->rect, org.x, org.y);
}

// w->client is relative to the window's own top left corner, frame included, so it has to be added
// to the window's place on screen.
RECT ScreenClient(const Wnd* w) {
  RECT sr = ScreenRect(w);
  return RECT{sr.left + w->client.left, sr.top + w->client.top, sr.left + w->client.right, sr.top + w->client.bottom};
}

// The screen point where client 0,0 lies. For a mirrored window that is the top right corner of
// the client area, so callers must subtract x from it instead of adding.
POINT ClientOrigin(const Wnd* w) {
  if (!w || w == Desktop() || w == MessageRoot()) return POINT{0, 0};
  RECT c = ScreenClient(w);
  if (Mirrored(w)) return POINT{c.right, c.top};
  return POINT{c.left, c.top};
}

// One border kind counts, the first that applies of sizing frame, dialog frame and thin border,
// and the edge styles add to it. With a 4 pixel frame, a 2 pixel edge and a 19 pixel caption the
// insets are 6 on three sides and 25 at the top.
RECT NcFrameInsets(DWORD style, DWORD exStyle, bool hasMenu) {
  int b = 0;
  if (style & WS_THICKFRAME) b = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) b = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER) b = GetSystemMetrics(SM_CXBORDER);
  if (exStyle & WS_EX_CLIENTEDGE) b += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) b += GetSystemMetrics(SM_CXBORDER);
  RECT r{b, b, b, b};
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set; testing for
  // non-zero would give a caption to windows with a plain border.
  if ((style & WS_CAPTION) == WS_CAPTION)
    r.top += (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
  if (hasMenu) r.top += GetSystemMetrics(SM_CYMENU);
  return r;
}

// DefWindowProc's WM_NCCALCSIZE: the client rectangle inside the frame, menu
// bar and scroll bars (rect in parent coordinates, changed in place).
void DefNcCalcSize(Wnd* w, RECT* rc) {
  // A minimised window has an empty client area, placed at its top left corner.
  if (w->style & WS_MINIMIZE) {
    rc->right = rc->left;
    rc->bottom = rc->top;
    return;
  }
  // The menu is left out of the insets because MenuBarHeight gives the real height of the bar
  // below; passing true would count a menu row twice.
  RECT ins = NcFrameInsets(w->style, w->exStyle, false);
  rc->left += ins.left;
  rc->top += ins.top;
  rc->right -= ins.right;
  rc->bottom -= ins.bottom;
  if (!(w->style & WS_CHILD) && w->menu) rc->top += MenuBarHeight(w);
  if (w->style & WS_VSCROLL) {
    if (w->exStyle & WS_EX_LEFTSCROLLBAR) rc->left += GetSystemMetrics(SM_CXVSCROLL);
    else rc->right -= GetSystemMetrics(SM_CXVSCROLL);
  }
  if (w->style & WS_HSCROLL) rc->bottom -= GetSystemMetrics(SM_CYHSCROLL);
  // In a window smaller than its frame the insets cross over; the client area then becomes empty
  // instead of inverted.
  if (rc->right < rc->left) rc->right = rc->left;
  if (rc->bottom < rc->top) rc->bottom = rc->top;
}

// Asks the window for its client area through WM_NCCALCSIZE and stores the answer relative to the
// window. With pos the long form is sent, holding the new window rectangle, the old one and the
// old client area; so callers must not have stored the new rectangle in w->rect yet. Without pos
// the handler gets a single rectangle.
void ComputeClient(Wnd* w, const RECT& windowRect, WINDOWPOS* pos) {
  HWND hwnd = w->hwnd;
  RECT result = windowRect;
  if (pos) {
    NCCALCSIZE_PARAMS p{};
    p.rgrc[0] = windowRect;
    p.rgrc[1] = w->rect;
    p.rgrc[2] = RectOffset(w->client, w->rect.left, w->rect.top);
    p.lppos = pos;
    Send(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    result = p.rgrc[0];
  } else {
    Send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&result));
  }
  w = FromHandleQuiet(hwnd);
  if (!w) return;
  int width = windowRect.right - windowRect.left, height = windowRect.bottom - windowRect.top;
  RECT c = RectOffset(result, -windowRect.left, -windowRect.top);
  // The handler may answer anything, so the client area is kept inside the window: in a window 200
  // wide, -5 to 230 becomes 0 to 200. The right and bottom edges are bounded by the clamped left
  // and top, so the result is never inverted.
  c.left = std::clamp<LONG>(c.left, 0, width);
  c.top = std::clamp<LONG>(c.top, 0, height);
  c.right = std::clamp<LONG>(c.right, c.left, width);
  c.bottom = std::clamp<LONG>(c.bottom, c.top, height);
  w->client = c;
}

}  // namespace pv::wm

// ---- coordinates ------------------------------------------------------------------------------
BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !rect) return FALSE;
  *rect = ScreenRect(w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !pt) return FALSE;
  POINT org = ClientOrigin(w);
  // ClientOrigin of a mirrored window is its right edge, so x is subtracted; ScreenToClient does
  // the same, as the step is its own inverse.
  pt->x = Mirrored(w) ? org.x - pt->x : org.x + pt->x;
  pt->y += org.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !pt) return FALSE;
  POINT org = ClientOrigin(w);
  pt->x = Mirrored(w) ? org.x - pt->x : pt->x - org.x;
  pt->y -= org.y;
  return TRUE;
}

// Takes each point through screen coordinates, undoing the mirroring of the source and applying
// that of the target. A null window stands for the screen.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  Wnd* f = from ? FromHandle(from) : Desktop();
  Wnd* t = to ? FromHandle(to) : Desktop();
  if (!f || !t) return 0;
  bool fm = f != Desktop() && Mirrored(f);
  bool tm = t != Desktop() && Mirrored(t);
  POINT fo = ClientOrigin(f), to2 = ClientOrigin(t);
  // Two points are taken to be a rectangle. From a mirrored window with origin 500 to the screen,
  // x 10 and 60 become 490 and 440, and the swap makes them 440 and 490 again.
  bool swapRect = (fm != tm) && count == 2;
  for (UINT i = 0; i < count && points; ++i) {
    LONG sx = fm ? fo.x - points[i].x : fo.x + points[i].x;
    LONG sy = fo.y + points[i].y;
    points[i].x = tm ? to2.x - sx : sx - to2.x;
    points[i].y = sy - to2.y;
  }
  // A rectangle mapped across a mirroring boundary keeps left < right.
  if (swapRect && points) std::swap(points[0].x, points[1].x);
  int dx = (fm ? -1 : 1) * 0 + (fo.x - to2.x);
  int dy = fo.y - to2.y;
  // The shift between the two origins, x in the low word and y in the high word.
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// Grows a client rectangle by the insets that DefNcCalcSize takes off. It knows just the styles,
// so scroll bars are not counted and a menu counts as one SM_CYMENU row, however high the real bar
// gets.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    exStyle |= WS_EX_WINDOWEDGE;
  RECT ins = NcFrameInsets(style, exStyle, menu != FALSE);
  rect->left -= ins.left;
  rect->top -= ins.top;
  rect->right += ins.right;
  rect->bottom += ins.bottom;
  return TRUE;
}
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// ---- hit testing ------------------------------------------------------------------------------
namespace pv::wm {

namespace {
// Right and bottom edges are outside, as usual for rectangles. The shape region and the layered
// test take points relative to the window's corner, hence the subtraction.
bool InWindowShape(Wnd* w, POINT screen) {
  RECT sr = ScreenRect(w);
  if (screen.x < sr.left || screen.x >= sr.right || screen.y < sr.top || screen.y >= sr.bottom) return false;
  if (w->windowRgn && !PtInRegion(w->windowRgn, screen.x - sr.left, screen.y - sr.top)) return false;
  // Clicks pass through what a layered window does not show.
  if ((w->exStyle & WS_EX_LAYERED) && IsTopLevel(w) && !LayeredPixelShown(w, screen.x - sr.left, screen.y - sr.top))
    return false;
  return true;
}

bool ChildHit(Wnd* w, POINT pt, Wnd** outWnd, int* outHit) {
  // Disabled children are skipped by the loop below before they get here, so this answers for a
  // disabled top-level window: it takes the hit, with HTERROR, instead of letting it through to
  // what lies behind.
  if (w->style & WS_DISABLED) {
    *outWnd = w;
    *outHit = HTERROR;
    return true;
  }
  RECT cr = ScreenClient(w);
  if (!(w->style & WS_MINIMIZE) && pt.x >= cr.left && pt.x < cr.right && pt.y >= cr.top && pt.y < cr.bottom) {
    // Handles are copied first because the WM_NCHITTEST sent further down may destroy or reorder
    // children.
    std::vector<HWND> kids;
    for (Wnd* c : w->children) kids.push_back(c->hwnd);
    for (HWND k : kids) {
      Wnd* c = FromHandleQuiet(k);
      // A disabled child is passed over, so the point falls to a sibling behind it or to the
      // parent.
      if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
      if (!InWindowShape(c, pt)) continue;
      if (ChildHit(c, pt, outWnd, outHit)) return true;
    }
  }
  HWND h = w->hwnd;
  int hit = HTCLIENT;
  // Just the calling thread's windows are asked; one of another thread counts as hit in its client
  // area without a message.
  if (w->tid == CurrentTid())
    hit = static_cast<int>(static_cast<short>(Send(h, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y))));
  Wnd* again = FromHandleQuiet(h);
  if (!again) return false;
  // Returning false sends the caller on to the next window behind, in the parent's loop or in
  // HitWindow's.
  if (hit == HTTRANSPARENT) return false;
  // A minimised window has no client area to click: a window drawing its
  // own frame may still call its caption strip client, but it is the caption.
  if (hit == HTCLIENT && (again->style & WS_MINIMIZE)) hit = HTCAPTION;
  *outWnd = again;
  *outHit = hit;
  return true;
}
}  // namespace

// Goes through the top-level windows in order and descends into the first that has the point in
// its shape and does not turn it away. The loop goes on when ChildHit refuses, so a transparent
// window lets the one behind it answer.
Wnd* HitWindow(POINT screen, int* hit) {
  std::vector<HWND> tops = TopLevelWindows();
  for (HWND h : tops) {
    Wnd* t = FromHandleQuiet(h);
    if (!t || !(t->style & WS_VISIBLE)) continue;
    // A window that is both layered and transparent lets the mouse through as a whole, children
    // included.
    if ((t->exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT)) continue;
    if (!InWindowShape(t, screen)) continue;
    Wnd* out = nullptr;
    int code = HTNOWHERE;
    if (ChildHit(t, screen, &out, &code)) {
      if (hit) *hit = code;
      return out;
    }
  }
  if (hit) *hit = HTNOWHERE;
  return nullptr;
}

// DefWindowProc's WM_NCHITTEST.
int DefHitTest(Wnd* w, POINT pt) {
  // Works from the outside in: outside, client area, sizing frame, caption with its buttons, menu
  // bar, scroll bars. Each test relies on the earlier ones having failed.
  RECT sr = ScreenRect(w);
  if (pt.x < sr.left || pt.x >= sr.right || pt.y < sr.top || pt.y >= sr.bottom) return HTNOWHERE;
  RECT cr = ScreenClient(w);
  if (pt.x >= cr.left && pt.x < cr.right && pt.y >= cr.top && pt.y < cr.bottom) return HTCLIENT;
  // A minimised window is its caption: its buttons work, the rest moves it.
  bool iconic = (w->style & WS_MINIMIZE) != 0;
  RECT ins = NcFrameInsets(w->style & ~static_cast<DWORD>(WS_DLGFRAME),
                           w->exStyle & ~static_cast<DWORD>(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), false);
  int frame = 0;
  if (w->style & WS_THICKFRAME) frame = GetSystemMetrics(SM_CXFRAME);
  else if ((w->style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME)) frame = GetSystemMetrics(SM_CXDLGFRAME);
  else if (w->style & WS_BORDER) frame = 1;
  (void)ins;
  // A maximised window cannot be sized by its edges, so it goes to the other branch and its frame
  // answers HTBORDER.
  if ((w->style & WS_THICKFRAME) && !(w->style & WS_MAXIMIZE) && !iconic) {
    // Corners reach along the edges by the caption height plus the frame. With 19 and 4 that is
    // 23: on the top edge, 10 pixels from the left is HTTOPLEFT and 40 pixels is HTTOP.
    int corner = GetSystemMetrics(SM_CYCAPTION) + frame;
    bool left = pt.x < sr.left + frame, right = pt.x >= sr.right - frame;
    bool top = pt.y < sr.top + frame, bottom = pt.y >= sr.bottom - frame;
    if (left || right || top || bottom) {
      bool nearLeft = pt.x < sr.left + corner, nearRight = pt.x >= sr.right - corner;
      bool nearTop = pt.y < sr.top + corner, nearBottom = pt.y >= sr.bottom - corner;
      if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
      if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
      if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
      if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
      if (top) return HTTOP;
      if (bottom) return HTBOTTOM;
      if (left) return HTLEFT;
      return HTRIGHT;
    }
  } else if (pt.x < sr.left + frame || pt.x >= sr.right - frame || pt.y < sr.top + frame || pt.y >= sr.bottom - frame) {
    return iconic ? HTCAPTION : HTBORDER;
  }
  int edge = 0;
  if (w->exStyle & WS_EX_CLIENTEDGE) edge += GetSystemMetrics(SM_CXEDGE);
  if (w->exStyle & WS_EX_STATICEDGE) edge += 1;
  int y = sr.top + frame;
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    bool tool = (w->exStyle & WS_EX_TOOLWINDOW) != 0;
    int ch = tool ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    if (pt.y < y + ch) {
      int bw = tool ? GetSystemMetrics(SM_CXSMSIZE) : GetSystemMetrics(SM_CXSIZE);
      // Buttons are found from right to left, each test relying on the one before. With the
      // window's right edge at 400, a frame of 4 and buttons 18 wide, close starts at 376,
      // maximise at 356 and minimise at 338.
      int right = sr.right - frame - 2;
      if (w->style & WS_SYSMENU) {
        if (pt.x >= right - bw) return HTCLOSE;
        right -= bw + 2;
        // One of the two box styles is enough to reserve both places. A tool window has just the
        // close button.
        if (!tool && (w->style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX))) {
          if (pt.x >= right - bw) return HTMAXBUTTON;
          right -= bw;
          if (pt.x >= right - bw) return HTMINBUTTON;
        }
        if (!tool && pt.x < sr.left + frame + GetSystemMetrics(SM_CXSMICON) + 2) return HTSYSMENU;
      }
      return HTCAPTION;
    }
    y += ch;
  }
  if (iconic) return HTCAPTION;
  if (!(w->style & WS_CHILD) && w->menu) {
    int mh = MenuBarHeight(w);
    if (pt.y < y + mh) return HTMENU;
    y += mh;
  }
  // What is left inside frame, edges, caption and menu; the scroll bars lie along its sides,
  // outside the client area that was tested first.
  RECT inner{sr.left + frame + edge, y + edge, sr.right - frame - edge, sr.bottom - frame - edge};
  bool inV = (w->style & WS_VSCROLL) &&
             ((w->exStyle & WS_EX_LEFTSCROLLBAR) ? pt.x < inner.left + GetSystemMetrics(SM_CXVSCROLL)
                                                 : pt.x >= inner.right - GetSystemMetrics(SM_CXVSCROLL));
  bool inH = (w->style & WS_HSCROLL) && pt.y >= inner.bottom - GetSystemMetrics(SM_CYHSCROLL);
  // The square where both scroll bars meet: it sizes the window if that has a sizing frame and is
  // a plain grow box otherwise.
  if (inV && inH) return (w->style & WS_THICKFRAME) ? HTBOTTOMRIGHT : HTGROWBOX;
  if (inV) return HTVSCROLL;
  if (inH) return HTHSCROLL;
  return HTBORDER;
}

}  // namespace pv::wm

HWND WindowFromPoint(POINT pt) {
  Wnd* w = HitWindow(pt, nullptr);
  return w ? w->hwnd : nullptr;
}

// Looks at direct children only, front to back, and sends no message, unlike HitWindow. A point
// outside the parent's client area gives null; a point on no child gives the parent itself.
HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags) {
  Wnd* p = FromHandle(parent);
  if (!p) return nullptr;
  RECT c{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
  if (pt.x < c.left || pt.x >= c.right || pt.y < c.top || pt.y >= c.bottom) return nullptr;
  POINT screen = pt;
  ClientToScreen(parent, &screen);
  for (Wnd* ch : p->children) {
    if ((flags & CWP_SKIPINVISIBLE) && !(ch->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (ch->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (ch->exStyle & WS_EX_TRANSPARENT)) continue;
    RECT sr = ScreenRect(ch);
    if (screen.x >= sr.left && screen.x < sr.right && screen.y >= sr.top && screen.y < sr.bottom) return ch->hwnd;
  }
  return parent;
}
HWND ChildWindowFromPoint(HWND parent, POINT pt) { return ChildWindowFromPointEx(parent, pt, CWP_ALL); }
HWND RealChildWindowFromPoint(HWND parent, POINT pt) {
  return ChildWindowFromPointEx(parent, pt, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
}

// ---- SetWindowPos -----------------------------------------------------------------------------
namespace {

// Children are kept front to back, so the first is at the top and the last at the bottom. A
// request for or against topmost always counts as a change, since it may alter the style as well
// as the place.
bool ZOrderUnchanged(Wnd* w, HWND after) {
  auto& c = w->parent->children;
  auto it = std::find(c.begin(), c.end(), w);
  if (it == c.end()) return false;
  if (after == HWND_TOP) return it == c.begin();
  if (after == HWND_BOTTOM) return it + 1 == c.end();
  if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) return false;
  if (after == w->hwnd) return true;
  // Inserting after a window means directly behind it, so the order already holds when that window
  // is the one just before w.
  return it != c.begin() && (*(it - 1))->hwnd == after;
}

// Changes the place in the parent's list of children and, for the two topmost requests, the
// WS_EX_TOPMOST style. The style is set first because the search for the band and
// EnforceTopmostBands depend on it.
void ApplyZOrder(Wnd* w, HWND after, bool moveOwned) {
  Wnd* parent = w->parent;
  if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
  if (after == HWND_NOTOPMOST) w->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
  // Below the desktop, an insert-after window that does not exist puts the child on top.
  if (parent != Desktop() && after != HWND_BOTTOM && !FromHandleQuiet(after)) after = HWND_TOP;
  if (after == w->hwnd) return;
  // Held to the end, because w is out of the list between the erase and the insert, and others
  // taking this mutex must not see that.
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  auto& c = parent->children;
  c.erase(std::remove(c.begin(), c.end(), w), c.end());
  if (parent == Desktop() && after == HWND_NOTOPMOST) {
    // top of the non-topmost band
    auto it = std::find_if(c.begin(), c.end(), [](Wnd* x) { return !(x->exStyle & WS_EX_TOPMOST); });
    c.insert(it, w);
  } else if (parent == Desktop() && after == HWND_TOP && !(w->exStyle & WS_EX_TOPMOST)) {
    // HWND_TOP lifts an ordinary window just to the top of its own band: with topmost T1 and T2
    // before A and B, bringing B up gives T1, T2, B, A.
    auto it = std::find_if(c.begin(), c.end(), [](Wnd* x) { return !(x->exStyle & WS_EX_TOPMOST); });
    c.insert(it, w);
  } else {
    LinkToParent(w, parent, after);
    // LinkToParent pushed it again; remove the duplicate made by erase+insert
  }
  if (parent == Desktop()) {
    if (moveOwned) {
      // Owned windows come along above their owner.
      std::vector<Wnd*> owned;
      for (Wnd* x : c)
        for (Wnd* o = x->owner; o; o = o->owner)
          if (o == w) {
            owned.push_back(x);
            break;
          }
      // Collected first, since moving them edits the list being searched. Each goes directly
      // before w, so they keep their order: X and Y end up as X, Y, w. Windows owned through
      // several steps come along too.
      for (Wnd* o : owned) {
        c.erase(std::remove(c.begin(), c.end(), o), c.end());
        auto it = std::find(c.begin(), c.end(), w);
        c.insert(it, o);
      }
    }
    EnforceTopmostBands();
  }
}

// Repaints the part of the parent a child no longer covers. A child moved right by 10 uncovers a
// strip 10 wide at its old left edge; a hidden one uncovers its whole old rectangle.
// RDW_ALLCHILDREN brings in the siblings that were behind it.
void InvalidateExposed(Wnd* parent, const RECT& oldScreen, const RECT& newScreen, bool newVisible) {
  if (!parent || parent == MessageRoot()) return;
  if (parent == Desktop()) return;  // top-level windows have their own bitmaps
  Region exposed(oldScreen);
  if (newVisible) exposed.Subtract(newScreen);
  if (exposed.Empty()) return;
  RECT psr = ScreenRect(parent);
  exposed.Offset(-psr.left, -psr.top);
  InvalidateWnd(parent, &exposed, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace

// Settles the request, lets the window change it in WM_WINDOWPOSCHANGING, applies geometry, order
// and visibility, then invalidates, tells the desktop backend, fires events, activates and ends
// with WM_WINDOWPOSCHANGED. The window can be destroyed by a handler on the way, so it is looked
// up again after the steps that send messages.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  DWORD tid = 0;
  std::shared_ptr<ThreadQueue> queue;
  if (!WindowThreadOf(hwnd, &tid, &queue)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (tid != CurrentTid() && queue) {
    // Another thread's window: its thread applies the request when it
    // dispatches the posted message (see PostSetWindowPos).
    return PostSetWindowPos(*queue, WINDOWPOS{hwnd, after, x, y, cx, cy, flags}) ? TRUE : FALSE;
  }
  Wnd* w = FromHandle(hwnd);
  if (!w || w == Desktop() || w == MessageRoot()) return FALSE;
  bool child = (w->style & WS_CHILD) != 0;
  WINDOWPOS wp{hwnd, after, x, y, cx, cy, flags};
  // Normalise the request.
  if (w->style & WS_VISIBLE) wp.flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
  else wp.flags &= ~static_cast<UINT>(SWP_HIDEWINDOW);
  if (wp.cx < 0) wp.cx = 0;
  if (wp.cy < 0) wp.cy = 0;
  // A size or position that equals the current one is marked as no change, so the steps below can
  // go by the flags alone.
  if (!(wp.flags & SWP_NOSIZE) && wp.cx == w->rect.right - w->rect.left && wp.cy == w->rect.bottom - w->rect.top)
    wp.flags |= SWP_NOSIZE;
  if (!(wp.flags & SWP_NOMOVE) && wp.x == w->rect.left && wp.y == w->rect.top) wp.flags |= SWP_NOMOVE;
  if (child) {
    // Children are never activated by this call and have no topmost band, so such a request means
    // the top of their siblings.
    wp.flags |= SWP_NOACTIVATE;
    if (wp.hwndInsertAfter == HWND_TOPMOST || wp.hwndInsertAfter == HWND_NOTOPMOST) wp.hwndInsertAfter = HWND_TOP;
  }
  if (!(wp.flags & SWP_NOZORDER)) {
    if (wp.hwndInsertAfter != HWND_TOP && wp.hwndInsertAfter != HWND_BOTTOM && wp.hwndInsertAfter != HWND_TOPMOST &&
        wp.hwndInsertAfter != HWND_NOTOPMOST) {
      Wnd* a = FromHandleQuiet(wp.hwndInsertAfter);
      // The insert-after window must be a sibling; otherwise the order is left alone while the
      // rest of the request still applies.
      if (!a || a->parent != w->parent) wp.flags |= SWP_NOZORDER;
    }
    if (!(wp.flags & SWP_NOZORDER) && ZOrderUnchanged(w, wp.hwndInsertAfter) &&
        !((wp.hwndInsertAfter == HWND_TOPMOST) != 0 && !(w->exStyle & WS_EX_TOPMOST)))
      wp.flags |= SWP_NOZORDER;
  }

  if (!(wp.flags & SWP_NOSENDCHANGING)) {
    // The handler gets the working copy and may change position, size and flags; the code below
    // reads wp, not the arguments, with SWP_STATECHANGED as the one exception.
    Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    w = FromHandleQuiet(hwnd);
    if (!w) return FALSE;
  }

  // The state before the change, taken once the request is final. It is needed later to find what
  // the window uncovers and whether its client area moved or changed size.
  RECT oldRect = w->rect;
  RECT oldClient = w->client;
  RECT oldScreen = ScreenRect(w);
  POINT oldClientScreen = ClientOrigin(w);
  bool wasVisible = IsVisibleChain(w);
  RECT newRect = oldRect;
  if (!(wp.flags & SWP_NOMOVE)) newRect = RectOffset(newRect, wp.x - oldRect.left, wp.y - oldRect.top);
  if (!(wp.flags & SWP_NOSIZE)) {
    // Clamped again, as the handler may have written a negative size into wp.
    newRect.right = newRect.left + std::max(0, wp.cx);
    newRect.bottom = newRect.top + std::max(0, wp.cy);
  }
  bool sized = (newRect.right - newRect.left) != (oldRect.right - oldRect.left) ||
               (newRect.bottom - newRect.top) != (oldRect.bottom - oldRect.top);
  // SWP_FRAMECHANGED forces a new client area at an unchanged size, because styles may have
  // changed the frame's thickness.
  if (sized || (wp.flags & SWP_FRAMECHANGED)) {
    ComputeClient(w, newRect, &wp);
    w = FromHandleQuiet(hwnd);
    if (!w) return FALSE;
  }
  // Stored only after ComputeClient, which hands the old rectangle from w->rect to the handler.
  w->rect = newRect;
  if (!(wp.flags & SWP_NOZORDER)) ApplyZOrder(w, wp.hwndInsertAfter, !(wp.flags & SWP_NOOWNERZORDER));
  if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (wp.flags & SWP_HIDEWINDOW) w->style &= ~static_cast<DWORD>(WS_VISIBLE);
  bool nowVisible = IsVisibleChain(w);
  bool top = IsTopLevel(w);

  // Repaint what the change exposed or changed.
  bool geometryChanged = sized || !(wp.flags & SWP_NOMOVE);
  if (!(wp.flags & SWP_NOREDRAW) && !w->messageOnly) {
    if (top) {
      // A top-level window has its own bitmap, so a mere move or change of order needs no
      // painting; size, frame and showing do.
      if (nowVisible && (sized || (wp.flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED)))) {
        EnsureBacking(w);
        Region all(RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top});
        InvalidateWnd(w, &all, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
      }
    } else {
      if (wasVisible && (geometryChanged || !nowVisible || !(wp.flags & SWP_NOZORDER)))
        InvalidateExposed(w->parent, oldScreen, ScreenRect(w), nowVisible);
      // A child draws into a bitmap shared with its parent, so even a move or a change of order
      // has to repaint it in its place.
      if (nowVisible &&
          (geometryChanged || (wp.flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED)) || !(wp.flags & SWP_NOZORDER))) {
        Region all(RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top});
        InvalidateWnd(w, &all, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
      }
    }
  } else if (top && nowVisible && sized) {
    // The bitmap has to match the window's size even if the caller asked for no redraw.
    EnsureBacking(w);
  }
  if (top && !w->messageOnly) {
    if (wp.flags & SWP_SHOWWINDOW) ActiveBackend().WindowShown(w);
    if (wp.flags & SWP_HIDEWINDOW) ActiveBackend().WindowHidden(w);
    if (geometryChanged || !(wp.flags & SWP_NOZORDER)) ActiveBackend().WindowMoved(w);
  }
  if (wp.flags & SWP_SHOWWINDOW) FireWinEvent(EVENT_OBJECT_SHOW, hwnd, OBJID_WINDOW, CHILDID_SELF);
  if (wp.flags & SWP_HIDEWINDOW) FireWinEvent(EVENT_OBJECT_HIDE, hwnd, OBJID_WINDOW, CHILDID_SELF);
  if (geometryChanged) FireWinEvent(EVENT_OBJECT_LOCATIONCHANGE, hwnd, OBJID_WINDOW, CHILDID_SELF);
  // The parent's children changed order (the desktop's, for a top-level
  // window): frames that draw over their children redraw on it.
  if (!(wp.flags & SWP_NOZORDER) && w->parent)
    FireWinEvent(EVENT_OBJECT_REORDER, w->parent->hwnd, OBJID_WINDOW, CHILDID_SELF);

  // Activation.
  if (top && !(wp.flags & SWP_NOACTIVATE) && nowVisible && !(w->exStyle & WS_EX_NOACTIVATE) &&
      ((wp.flags & SWP_SHOWWINDOW) || !(wp.flags & SWP_NOZORDER)) && Ui().input.active != hwnd) {
    // Shown (back from the notification area) while a box is up over it:
    // the box comes forward, active.
    const HWND target = ActivationTarget(hwnd);
    ActivateWindow(target ? target : hwnd, WA_ACTIVE, true);
    w = FromHandleQuiet(hwnd);
    if (!w) return TRUE;
  }
  if (wp.flags & SWP_HIDEWINDOW) {
    OnWindowHiddenOrDestroyed(hwnd);
    w = FromHandleQuiet(hwnd);
    if (!w) return TRUE;
  }

  // WM_WINDOWPOSCHANGED reports where the window really is now, not what was asked for.
  WINDOWPOS done = wp;
  done.x = w->rect.left;
  done.y = w->rect.top;
  done.cx = w->rect.right - w->rect.left;
  done.cy = w->rect.bottom - w->rect.top;
  // SWP_NOCLIENTSIZE says the client area kept its size. A change of state is excepted, so a
  // minimise or maximise counts as a size change even if the numbers match.
  if ((w->client.right - w->client.left) == (oldClient.right - oldClient.left) &&
      (w->client.bottom - w->client.top) == (oldClient.bottom - oldClient.top) && !(flags & SWP_STATECHANGED))
    done.flags |= SWP_NOCLIENTSIZE;
  POINT newClientScreen = ClientOrigin(w);
  // The client area counts as unmoved only if it stands still both on screen and within the
  // parent.
  if (newClientScreen.x == oldClientScreen.x && newClientScreen.y == oldClientScreen.y &&
      (w->rect.left + w->client.left) == (oldRect.left + oldClient.left) &&
      (w->rect.top + w->client.top) == (oldRect.top + oldClient.top))
    done.flags |= SWP_NOCLIENTMOVE;
  // ShowWindow passes this flag for the size test above; handlers of WM_WINDOWPOSCHANGED do not
  // get to see it.
  done.flags &= ~static_cast<UINT>(SWP_STATECHANGED);
  Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// ---- deferred positions -----------------------------------------------------------------------
namespace {
// The list keeps its own handle, so the code that ends it can take it out of the table by that.
struct DeferList {
  std::vector<WINDOWPOS> items;
  uintptr_t handle = 0;
};
// The open deferred-position lists by generation-tagged handle, so a
// finished list's handle never reaches a later one. `mutex` guards the table
// and every list in it.
struct DeferLists {
  std::mutex mutex;
  pv::detail::HandleTable<DeferList> table{pv::detail::HandleTag::DeferWindowPos};
};
DeferLists& Defers() {
  static auto* lists = new DeferLists;  // never destroyed: lists may end during exit
  return *lists;
}
}  // namespace

HDWP BeginDeferWindowPos(int count) {
  if (count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* d = new DeferList();
  // count merely reserves space; more windows than announced can be added.
  d->items.reserve(static_cast<size_t>(count));
  std::lock_guard<std::mutex> lock(Defers().mutex);
  d->handle = Defers().table.Add(d);
  // A handle of zero means the table did not take the list, so it still belongs to this function
  // and is deleted here.
  if (!d->handle) {
    delete d;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return reinterpret_cast<HDWP>(d->handle);
}

HDWP DeferWindowPos(HDWP dwp, HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  bool window = FromHandle(hwnd) != nullptr;
  std::lock_guard<std::mutex> lock(Defers().mutex);
  DeferList* d = Defers().table.Find(reinterpret_cast<uintptr_t>(dwp));
  if (!d) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!window) {
    // A bad window ends the list, as EndDeferWindowPos would never come.
    Defers().table.Remove(d->handle);
    delete d;
    return nullptr;
  }
  for (WINDOWPOS& p : d->items)
    if (p.hwnd == hwnd) {
      // Later requests for the same window merge into the earlier one.
      if (!(flags & SWP_NOMOVE)) {
        p.x = x;
        p.y = y;
        p.flags &= ~static_cast<UINT>(SWP_NOMOVE);
      }
      if (!(flags & SWP_NOSIZE)) {
        p.cx = cx;
        p.cy = cy;
        p.flags &= ~static_cast<UINT>(SWP_NOSIZE);
      }
      if (!(flags & SWP_NOZORDER)) {
        p.hwndInsertAfter = after;
        p.flags &= ~static_cast<UINT>(SWP_NOZORDER);
      }
      // Show, hide and frame flags add up; the other flags of a later request are dropped in
      // favour of the first one's.
      p.flags |= flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED);
      return dwp;
    }
  d->items.push_back(WINDOWPOS{hwnd, after, x, y, cx, cy, flags});
  return dwp;
}

BOOL EndDeferWindowPos(HDWP dwp) {
  std::vector<WINDOWPOS> items;
  {
    std::lock_guard<std::mutex> lock(Defers().mutex);
    DeferList* d = Defers().table.Find(reinterpret_cast<uintptr_t>(dwp));
    if (!d) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // The list is taken out and emptied under the lock, but the positions are applied after it is
    // released. SetWindowPos sends messages whose handlers may open a list of their own, and
    // locking this mutex twice in one thread would hang.
    Defers().table.Remove(d->handle);
    items = std::move(d->items);
    delete d;
  }
  BOOL ok = TRUE;
  // A window destroyed since it was added is skipped without counting as a failure, and one that
  // fails does not stop the rest.
  for (WINDOWPOS& p : items)
    if (IsWindow(p.hwnd) && !SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags)) ok = FALSE;
  return ok;
}

// ---- ShowWindow -------------------------------------------------------------------------------
namespace {

// Works out the default place, lets the window change it in WM_GETMINMAXINFO and returns the
// result in the coordinates of w->rect: screen for a top-level window, parent client for a child.
RECT MaximizedRect(Wnd* w) {
  RECT area{};
  if (w->style & WS_CHILD) {
    Wnd* p = w->parent;
    area = RECT{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
  } else {
    // The monitor is chosen by the normal rectangle, because the current one of a minimised window
    // may lie far off screen.
    HMONITOR mon = MonitorFromRect(&w->normalRect, MONITOR_DEFAULTTONEAREST);
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    GetMonitorInfo(mon, &mi);
    area = mi.rcWork;
  }
  RECT ins = NcFrameInsets(w->style & ~static_cast<DWORD>(WS_CAPTION), w->exStyle, false);
  // The frame hangs over the edges of the area, as maximised windows always did.
  int fx = (w->style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME)
                                      : ((w->style & WS_DLGFRAME) ? GetSystemMetrics(SM_CXDLGFRAME) : 0);
  (void)ins;
  MINMAXINFO mmi{};
  // With a work area of 1920 by 1040 at 0,0 and a frame of 4, the window is 1928 by 1048 at -4,-4,
  // so the space inside the frame is exactly the work area.
  mmi.ptMaxSize = POINT{area.right - area.left + 2 * fx, area.bottom - area.top + 2 * fx};
  mmi.ptMaxPosition = POINT{area.left - fx, area.top - fx};
  if ((w->style & WS_CHILD) && (w->exStyle & WS_EX_MDICHILD)) {
    // A maximised document window hides its caption too: its client area
    // is exactly the parent's, and its frame controls move to the menu bar.
    RECT all = NcFrameInsets(w->style, w->exStyle, false);
    mmi.ptMaxSize = POINT{area.right - area.left + all.left + all.right, area.bottom - area.top + all.top + all.bottom};
    mmi.ptMaxPosition = POINT{area.left - all.left, area.top - all.top};
  }
  mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  HWND hwnd = w->hwnd;
  Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  // -1,-1 means no position was set. One set through SetWindowPlacement wins over both the default
  // and the handler's answer.
  if (w->maxPos.x != -1 || w->maxPos.y != -1) mmi.ptMaxPosition = w->maxPos;
  return RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
              mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
}

enum class Target { None, Minimize, Maximize, Restore };

// Where a minimised top-level window goes on a desktop that does not
// iconify windows: the first free place along the bottom of the primary
// work area, left to right, then row above row.
RECT MinimizedCaptionPlace(Wnd* w) {
  int cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
  int sx = GetSystemMetrics(SM_CXMINSPACING), sy = GetSystemMetrics(SM_CYMINSPACING);
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // The places of the other visible minimised windows; w is left out so that it cannot block
  // itself.
  std::vector<RECT> taken;
  for (Wnd* c : Desktop()->children)
    if (c != w && (c->style & WS_MINIMIZE) && (c->style & WS_VISIBLE)) taken.push_back(c->rect);
  // At least one per row, or the division and remainder below would fail on a narrow work area.
  int perRow = std::max<int>(1, (work.right - work.left) / sx);
  for (int i = 0;; ++i) {
    // In a work area of 1000 by 700 at 0,0 with spacing 160 by 24 there are 6 to a row. Place 7 is
    // then the second in the second row: left 160, top 700 - 2 * 24 = 652.
    RECT r{work.left + (i % perRow) * sx, work.bottom - (i / perRow + 1) * sy, 0, 0};
    r.right = r.left + cx;
    r.bottom = r.top + cy;
    bool free = std::none_of(taken.begin(), taken.end(), [&](const RECT& t) {
      return t.left < r.right && r.left < t.right && t.top < r.bottom && r.top < t.bottom;
    });
    // Two rectangles overlap unless one ends before the other starts. After about a thousand tries
    // the place is taken even if occupied, so the loop ends.
    if (free || i > 1000) return r;
  }
}

}  // namespace

// Turns cmd into SetWindowPos flags and a target state, changes the style and works out the new
// rectangle, then leaves the rest to SetWindowPos. The result tells whether the window was visible
// before, not whether the call worked.
BOOL ShowWindow(HWND hwnd, int cmd) {
  Wnd* w = FromHandle(hwnd);
  if (!w || w == Desktop()) return FALSE;
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  bool child = (w->style & WS_CHILD) != 0;
  UINT swp = SWP_NOSIZE | SWP_NOMOVE;
  bool show = true;
  Target target = Target::None;
  switch (cmd) {
    case SW_HIDE:
      if (!wasVisible) return FALSE;
      show = false;
      swp |= SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_FORCEMINIMIZE:
      // These commands minimise without activating the window, whereas SW_SHOWMINIMIZED leaves out
      // SWP_NOACTIVATE.
      swp |= SWP_SHOWWINDOW | SWP_NOACTIVATE;
      target = Target::Minimize;
      break;
    case SW_SHOWMINIMIZED:
      swp |= SWP_SHOWWINDOW;
      target = Target::Minimize;
      break;
    case SW_SHOWMAXIMIZED:
      swp |= SWP_SHOWWINDOW;
      target = Target::Maximize;
      break;
    case SW_SHOWNA:
      swp |= SWP_SHOWWINDOW | SWP_NOACTIVATE;
      // Showing a child leaves its place among the siblings alone, while a top-level window comes
      // to the top of its band.
      if (child) swp |= SWP_NOZORDER;
      break;
    case SW_SHOW:
      if (wasVisible) return TRUE;
      swp |= SWP_SHOWWINDOW;
      if (child) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    case SW_SHOWNOACTIVATE:
      swp |= SWP_SHOWWINDOW | SWP_NOACTIVATE;
      if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) target = Target::Restore;
      if (child) swp |= SWP_NOZORDER;
      break;
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    case SW_RESTORE:
      swp |= SWP_SHOWWINDOW;
      if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) target = Target::Restore;
      if (child) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  // Already in that state: nothing is computed again, and the saved normal rectangle and restore
  // flag stay as they are.
  if (target == Target::Minimize && (w->style & WS_MINIMIZE)) target = Target::None;
  if (target == Target::Maximize && (w->style & WS_MAXIMIZE)) target = Target::None;

  RECT newRect = w->rect;
  if (target != Target::None) {
    // The hook is asked before anything has changed; a non-zero answer cancels the whole call,
    // showing included.
    if (HooksInstalled(WH_CBT) &&
        CallHooks(WH_CBT, HCBT_MINMAX, reinterpret_cast<WPARAM>(hwnd),
                  target == Target::Minimize ? SW_MINIMIZE : (target == Target::Maximize ? SW_MAXIMIZE : SW_RESTORE)))
      return wasVisible;
    w = FromHandleQuiet(hwnd);
    if (!w) return FALSE;
    // Saved only when leaving the normal state. A maximised window that is minimised keeps its
    // original rectangle here, not the maximised one.
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = w->rect;
    switch (target) {
      case Target::Minimize:
        // Remembered so that a restore goes back to maximised: maximise, minimise, restore ends
        // maximised, and a second restore ends at normalRect.
        w->restoreToMaximized = (w->style & WS_MAXIMIZE) != 0;
        w->style = (w->style | WS_MINIMIZE) & ~static_cast<DWORD>(WS_MAXIMIZE);
        if (child) {
          newRect = RECT{0, 0, GetSystemMetrics(SM_CXMINIMIZED), GetSystemMetrics(SM_CYMINIMIZED)};
          Wnd* p = w->parent;
          int ph = p->client.bottom - p->client.top;
          // A minimised child starts at the bottom left of the parent's client area: in one 300
          // high, with a minimised height of 24, its top is at 276.
          newRect = RectOffset(newRect, 0, ph - GetSystemMetrics(SM_CYMINIMIZED));
        } else if (ActiveBackend().IconifiesWindows()) {
          // The desktop shows it as an icon (its task bar); here it is out of sight.
          newRect = RECT{-32000, -32000, -32000 + GetSystemMetrics(SM_CXMINIMIZED),
                         -32000 + GetSystemMetrics(SM_CYMINIMIZED)};
        } else {
          newRect = MinimizedCaptionPlace(w);
        }
        // -1,-1 means no place was set; otherwise the caption keeps its size and moves to the
        // chosen place.
        if (w->minPos.x != -1 || w->minPos.y != -1)
          newRect = RectOffset(newRect, w->minPos.x - newRect.left, w->minPos.y - newRect.top);
        break;
      case Target::Maximize:
        // The style is changed before MaximizedRect sends WM_GETMINMAXINFO, so a handler already
        // sees the window as maximised.
        w->style = (w->style | WS_MAXIMIZE) & ~static_cast<DWORD>(WS_MINIMIZE);
        newRect = MaximizedRect(w);
        w = FromHandleQuiet(hwnd);
        if (!w) return FALSE;
        break;
      case Target::Restore:
        if ((w->style & WS_MINIMIZE) && w->restoreToMaximized) {
          w->style = (w->style | WS_MAXIMIZE) & ~static_cast<DWORD>(WS_MINIMIZE);
          newRect = MaximizedRect(w);
          w = FromHandleQuiet(hwnd);
          if (!w) return FALSE;
        } else {
          w->style &= ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE);
          newRect = w->normalRect;
        }
        w->restoreToMaximized = false;
        break;
      case Target::None:
        break;
    }
    // The flags started out as no move and no size; they are lifted so that newRect takes effect.
    // SWP_FRAMECHANGED has the client area worked out afresh for the new state.
    swp &= ~static_cast<UINT>(SWP_NOSIZE | SWP_NOMOVE);
    swp |= SWP_FRAMECHANGED | SWP_STATECHANGED;
  }

  // WM_SHOWWINDOW is sent only when visibility really changes, so minimising a visible window does
  // not cause one.
  if (show != wasVisible) {
    Send(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    w = FromHandleQuiet(hwnd);
    if (!w) return FALSE;
  }
  // Skipped only if nothing could change, as for SW_SHOWNA on a child that is already visible.
  if (!show || show != wasVisible || target != Target::None || !(swp & SWP_NOZORDER) || !(swp & SWP_NOACTIVATE)) {
    SetWindowPos(hwnd, HWND_TOP, newRect.left, newRect.top, newRect.right - newRect.left, newRect.bottom - newRect.top,
                 swp);
  }
  w = FromHandleQuiet(hwnd);
  if (!w) return wasVisible;
  // A minimised window does not keep the activation; it passes to the next window that can take
  // it.
  if (target == Target::Minimize && Ui().input.active == hwnd) {
    HWND next = NextActivatable(hwnd);
    ActivateWindow(next, WA_ACTIVE, true);
  }
  // A window shown minimised has no client size worth a WM_SIZE beyond the one above.
  return wasVisible ? TRUE : FALSE;
}

BOOL ShowWindowAsync(HWND hwnd, int cmd) { return ShowWindow(hwnd, cmd); }

// ShowWindow returns the earlier visibility, which is false for a hidden window, so the call also
// counts as done when the window still exists.
BOOL CloseWindow(HWND hwnd) { return ShowWindow(hwnd, SW_MINIMIZE) || IsWindow(hwnd); }

BOOL OpenIcon(HWND hwnd) {
  if (!IsIconic(hwnd)) return FALSE;
  ShowWindow(hwnd, SW_RESTORE);
  return TRUE;
}

BOOL ShowOwnedPopups(HWND owner, BOOL show) {
  Wnd* o = FromHandle(owner);
  if (!o) return FALSE;
  std::vector<HWND> list;
  // Direct ownership only, and handles rather than pointers, since showing or hiding one popup
  // sends messages that may destroy another.
  for (Wnd* c : Desktop()->children)
    if (c->owner == o && (c->style & WS_POPUP)) list.push_back(c->hwnd);
  for (HWND h : list) {
    // SW_SHOWNA shows the popups without activating them.
    if (show) ShowWindow(h, SW_SHOWNA);
    else if (IsWindowVisible(h)) ShowWindow(h, SW_HIDE);
  }
  return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* p) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !p) return FALSE;
  p->length = sizeof(WINDOWPLACEMENT);
  p->flags = w->restoreToMaximized ? WPF_RESTORETOMAXIMIZED : 0;
  // Hidden comes first, so a hidden window that is minimised or maximised still reports SW_HIDE.
  if (!(w->style & WS_VISIBLE)) p->showCmd = SW_HIDE;
  else if (w->style & WS_MINIMIZE) p->showCmd = SW_SHOWMINIMIZED;
  else if (w->style & WS_MAXIMIZE) p->showCmd = SW_SHOWMAXIMIZED;
  else p->showCmd = SW_SHOWNORMAL;
  p->ptMinPosition = w->minPos;
  p->ptMaxPosition = w->maxPos;
  // normalRect is up to date only while the window is minimised or maximised; in the normal state
  // the current rectangle is the right answer.
  p->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normalRect : w->rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* p) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !p) return FALSE;
  if (p->flags & WPF_SETMINPOSITION) w->minPos = p->ptMinPosition;
  w->maxPos = p->ptMaxPosition;
  w->normalRect = p->rcNormalPosition;
  // A minimised or maximised window stays where it is; the new normalRect takes effect when it is
  // restored.
  if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
    SetWindowPos(hwnd, nullptr, p->rcNormalPosition.left, p->rcNormalPosition.top,
                 p->rcNormalPosition.right - p->rcNormalPosition.left,
                 p->rcNormalPosition.bottom - p->rcNormalPosition.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd, static_cast<int>(p->showCmd));
  w = FromHandleQuiet(hwnd);
  // Set after ShowWindow, because minimising there writes restoreToMaximized from the state just
  // left.
  if (w && (p->flags & WPF_RESTORETOMAXIMIZED) && (w->style & WS_MINIMIZE)) w->restoreToMaximized = true;
  return TRUE;
}

// ---- shapes and layering ------------------------------------------------------------------------
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return 0;
  // The window owns its shape region, so the old one is deleted here. The caller gives up rgn with
  // this call.
  if (w->windowRgn) DeleteObject(w->windowRgn);
  w->windowRgn = rgn;  // the system owns it from now on
  if (redraw) {
    if (IsTopLevel(w)) {
      ActiveBackend().WindowMoved(w);
      MarkPresent(w);
    } else {
      // A child's new shape may uncover what lies behind it, so the parent repaints the child's
      // whole rectangle before the child itself is invalidated.
      RECT sr = ScreenRect(w);
      InvalidateExposed(w->parent, sr, RECT{}, false);
    }
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
  }
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN rgn) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !rgn || !w->windowRgn) return ERROR;
  return CombineRgn(rgn, w->windowRgn, nullptr, RGN_COPY);
}

int GetWindowRgnBox(HWND hwnd, LPRECT rect) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !rect || !w->windowRgn) return ERROR;
  return GetRgnBox(w->windowRgn, rect);
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !(w->exStyle & WS_EX_LAYERED)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  w->layeredKey = key;
  // Without LWA_ALPHA the window is opaque, whatever alpha holds.
  w->layeredAlpha = (flags & LWA_ALPHA) ? alpha : 255;
  w->layeredFlags = flags;
  // Takes the window back from image mode, so it is painted and invalidated like others again.
  w->layeredByUpdate = false;
  MarkPresent(w);
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
  Wnd* w = FromHandle(hwnd);
  // A window whose image came from UpdateLayeredWindow has no attributes to report here.
  if (!w || !(w->exStyle & WS_EX_LAYERED) || w->layeredByUpdate) return FALSE;
  if (key) *key = w->layeredKey;
  if (alpha) *alpha = w->layeredAlpha;
  if (flags) *flags = w->layeredFlags;
  return TRUE;
}

namespace pv::wm {
// Asks the top-level window, since children draw into its bitmap; a child of such a window is
// therefore not painted either.
bool LayeredByImage(Wnd* w) {
  Wnd* top = TopLevelOf(w);
  return top && (top->exStyle & WS_EX_LAYERED) && top->layeredByUpdate;
}

bool LayeredPixelShown(Wnd* top, int x, int y) {
  // If the contents of a pixel do not matter, an opaque one is tested, so just the window's
  // constant alpha decides and no bitmap is read.
  if (!LayeredNeedsPixels(top)) return LayeredPixelValueShown(top, 0xFF000000u);
  uint32_t* bits = nullptr;
  int bw = 0, bh = 0, stride = 0;
  // With no bitmap to read, the point counts as shown, so the window can still be hit.
  if (!top->backing || !GdiGetDibPixels(top->backing, &bits, &bw, &bh, &stride)) return true;
  if (x < 0 || y < 0 || x >= bw || y >= bh) return false;
  return LayeredPixelValueShown(top, GdiDibRow(bits, stride, y)[x]);
}

// Pixels matter for a colour key and for per-pixel alpha, which exists only in image mode. A
// constant alpha from SetLayeredWindowAttributes is the same for the whole window. layeredFlags
// holds ULW or LWA flags depending on which call set it, hence the choice by layeredByUpdate.
bool LayeredNeedsPixels(const Wnd* top) {
  bool byAlpha = top->layeredByUpdate ? (top->layeredFlags & ULW_ALPHA) != 0 : (top->layeredFlags & LWA_ALPHA) != 0;
  bool byKey = (top->layeredFlags & (top->layeredByUpdate ? ULW_COLORKEY : LWA_COLORKEY)) != 0;
  return (top->layeredByUpdate && byAlpha) || byKey;
}

bool LayeredPixelValueShown(const Wnd* top, uint32_t px) {
  bool byAlpha = top->layeredByUpdate ? (top->layeredFlags & ULW_ALPHA) != 0 : (top->layeredFlags & LWA_ALPHA) != 0;
  bool byKey = (top->layeredFlags & (top->layeredByUpdate ? ULW_COLORKEY : LWA_COLORKEY)) != 0;
  // A constant alpha of 0 hides the window as a whole, whatever the pixel holds.
  if (byAlpha && top->layeredAlpha == 0) return false;
  bool perPixel = top->layeredByUpdate && byAlpha;
  BYTE a = static_cast<BYTE>(px >> 24);
  if (perPixel && a == 0) return false;
  if (byKey) {
    // The key is compared with the colour as drawn (un-premultiplied).
    auto un = [&](int shift) { return a ? std::min(255, static_cast<int>((px >> shift) & 0xFF) * 255 / a) : 0; };
    // A channel stored as 64 under alpha 128 was drawn as 64 * 255 / 128 = 127. RGB puts red in
    // the low byte, while the pixel has it at bit 16, so the channels are also reordered to match
    // the key.
    COLORREF c =
        (perPixel || a != 255) && a ? RGB(un(16), un(8), un(0)) : RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
    // The key's top byte is no part of the colour and is masked off; left in, it could keep an
    // equal colour from matching.
    if (c == (top->layeredKey & 0xFFFFFF)) return false;
  }
  return true;
}
}  // namespace pv::wm

// Replaces the window's painting by a copy of the source DC's bitmap. From then on layeredByUpdate
// keeps InvalidateWnd from asking the window to paint, until SetLayeredWindowAttributes turns the
// mode off.
BOOL UpdateLayeredWindow(HWND hwnd, HDC, POINT* pptDst, SIZE* psize, HDC hdcSrc, POINT* pptSrc, COLORREF key,
                         BLENDFUNCTION* blend, DWORD flags) {
  Wnd* w = FromHandle(hwnd);
  if (!w || !(w->exStyle & WS_EX_LAYERED) || !IsTopLevel(w)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Moved and sized first, so that the bitmap has its final size before pixels are copied. A
  // missing point or size keeps the current one.
  if (pptDst || psize) {
    RECT r = w->rect;
    int x = pptDst ? pptDst->x : r.left, y = pptDst ? pptDst->y : r.top;
    int cx = psize ? psize->cx : r.right - r.left, cy = psize ? psize->cy : r.bottom - r.top;
    SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    w = FromHandleQuiet(hwnd);
    if (!w) return FALSE;
  }
  EnsureBacking(w);
  w->layeredByUpdate = true;
  w->layeredFlags = flags;
  w->layeredKey = key;
  // The blend's constant alpha counts only with ULW_ALPHA; otherwise the window is opaque as a
  // whole.
  w->layeredAlpha = (blend && (flags & ULW_ALPHA)) ? blend->SourceConstantAlpha : 255;
  if (hdcSrc && w->backing) {
    HBITMAP src = GdiGetDCBitmap(hdcSrc);
    uint32_t *sbits = nullptr, *dbits = nullptr;
    int sw = 0, sh = 0, ss = 0, dw = 0, dh = 0, ds = 0;
    if (src && GdiGetDibPixels(src, &sbits, &sw, &sh, &ss) && GdiGetDibPixels(w->backing, &dbits, &dw, &dh, &ds)) {
      int sx = pptSrc ? pptSrc->x : 0, sy = pptSrc ? pptSrc->y : 0;
      for (int y = 0; y < dh; ++y) {
        int yy = sy + y;
        uint32_t* drow = GdiDibRow(dbits, ds, y);
        for (int x = 0; x < dw; ++x) {
          int xx = sx + x;
          uint32_t px = 0;
          // Destination x 5 with a source point of 10 reads source x 15. Where the source has no
          // pixel the result stays 0, fully transparent unless ULW_OPAQUE sets the alpha below.
          if (yy >= 0 && yy < sh && xx >= 0 && xx < sw) px = GdiDibRow(sbits, ss, yy)[xx];
          if (flags & ULW_OPAQUE) px |= 0xFF000000u;
          drow[x] = px;
        }
      }
      GdiMarkDirty(w->backing);
    }
  }
  // Painting that was pending would only overwrite the image.
  ValidateWnd(w, nullptr, RDW_VALIDATE | RDW_FRAME | RDW_NOFRAME | RDW_NOERASE | RDW_ALLCHILDREN);
  MarkPresent(w);
  return TRUE;
}

// Animations are off (SPI_GETANIMATION): nothing is drawn, as Windows does then.
BOOL DrawAnimatedRects(HWND, int, const RECT*, const RECT*) { return TRUE; }

// Nothing flashes; the answer just tells whether the window is the active one.
BOOL FlashWindow(HWND hwnd, BOOL) { return FromHandleQuiet(hwnd) && Ui().input.active == hwnd; }

BOOL FlashWindowEx(PFLASHWINFO info) { return info ? FlashWindow(info->hwnd, TRUE) : FALSE; }

// Minimised children line up along the bottom of the parent's client area
// in the order they were created, left to right, then row above row. Minimised top-level windows are hidden
// off screen (SM_ARRANGE is ARW_HIDE), so they stay where they are.
UINT ArrangeIconicWindows(HWND parent) {
  Wnd* p = FromHandle(parent);
  if (!p) return 0;
  const int cx = GetSystemMetrics(SM_CXMINSPACING);
  const int cy = GetSystemMetrics(SM_CYMINSPACING);
  // The desktop arranges nothing here and just gives the height of a row.
  if (p == Desktop()) return static_cast<UINT>(cy);
  std::vector<HWND> iconic;  // in the order they were created
  // Taken from the list of all windows rather than from p->children, whose order changes with the
  // z-order.
  for (HWND h : AllWindows()) {
    Wnd* c = FromHandleQuiet(h);
    if (c && c->parent == p && (c->style & WS_MINIMIZE) && (c->style & WS_VISIBLE)) iconic.push_back(h);
  }
  const int width = p->client.right - p->client.left;
  const int bottom = p->client.bottom - p->client.top;
  // At least one per row, so a parent narrower than a place does not cause a division by zero
  // below.
  const int perRow = std::max(1, width / cx);
  for (size_t i = 0; i < iconic.size(); ++i) {
    // With 3 to a row, spacing 160 by 24 and a client height of 300, the fifth window (i = 4) is
    // the second in the second row: x 160, y 300 - 2 * 24 = 252.
    int x = static_cast<int>(i % static_cast<size_t>(perRow)) * cx;
    int y = bottom - static_cast<int>(i / static_cast<size_t>(perRow) + 1) * cy;
    if (Wnd* w = FromHandleQuiet(iconic[i])) w->minPos = POINT{x, y};  // kept for the next minimise
    SetWindowPos(iconic[i], nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return static_cast<UINT>(cy);
}
