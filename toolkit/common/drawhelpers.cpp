/*
 * Paints gradients, triangles and smoothed circles, converts colours, and holds small helpers for
 * windows, fonts, texts and mirrored layouts. A gradient narrows step by step: FillGradientColor
 * may split it at a middle colour, GradientFillClipped cuts it to a clip rectangle, and
 * GradientFill chooses a solid fill, the system call or a strip-by-strip fallback. The system
 * drawing calls are looked up at run time by one shared object, so a missing export changes the
 * path taken instead of stopping the program from loading. The click-outside hook has process-wide
 * state of its own, set and cleared through SetClickOutsideHook.
 */
#include "toolkit/common/drawhelpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/wstr.h"
#include "platform/framework/afxgdi.h"
#include "platform/framework/afxwnd.h"
#include "platform/gdi/fontfaces.h"
#include "platform/system/resources.h"
#include "platform/window/winuser.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/osversioninfo.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/common/scopeddc.h"

// ---- the process-wide object ---------------------------------------------------------------------

CTKDrawHelpers::CTKDrawHelpers() {
  m_hMsImgDll = ::LoadLibraryW(u"msimg32.dll");
  if (!m_hMsImgDll) return;
  // Each lookup can fail on its own, so a loaded DLL does not mean that all three pointers are
  // set. Test the pointer itself before a call, as CallGradientFill does.
  m_pfnGradientFill = pv::ProcAs<BOOL(HDC, const TRIVERTEX*, ULONG, const void*, ULONG, ULONG)>(
      ::GetProcAddress(m_hMsImgDll, "GradientFill"));
  m_pfnAlphaBlend = pv::ProcAs<BOOL(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION)>(
      ::GetProcAddress(m_hMsImgDll, "AlphaBlend"));
  m_pfnTransparentBlt = pv::ProcAs<BOOL(HDC, int, int, int, int, HDC, int, int, int, int, UINT)>(
      ::GetProcAddress(m_hMsImgDll, "TransparentBlt"));
}

CTKDrawHelpers* GetDrawHelpers() {
  // Built on the first call, which is when the DLL is loaded; later callers share the same object.
  static CTKDrawHelpers helpers;
  return &helpers;
}

// ---- gradients -----------------------------------------------------------------------------------

BOOL CTKDrawHelpers::CallGradientFill(HDC hdc, const TRIVERTEX* vertices, ULONG count, const void* mesh,
                                      ULONG meshCount, ULONG mode) const {
  return m_pfnGradientFill ? m_pfnGradientFill(hdc, vertices, count, mesh, meshCount, mode) : FALSE;
}

void CTKDrawHelpers::GradientFill(CDC* pDC, LPCRECT lpRect, COLORREF first, COLORREF second, BOOL horizontal) const {
  if (!pDC || !pDC->GetSafeHdc() || !lpRect || ::IsRectEmpty(lpRect)) return;
  // With 8 bits per pixel or fewer the blend is given up and the first colour stands for the whole
  // gradient. Equal colours take the same short way, since there is nothing to blend.
  if (IsLowResolution(pDC->GetSafeHdc()) || first == second) {
    pDC->FillSolidRect(lpRect, first);
    return;
  }
  // The fallback serves two cases: the export is missing, or the DC is mirrored on Windows 9x.
  if (!m_pfnGradientFill || (IsContextRTL(pDC) && GetOSVersionInfo()->IsWin9x()))
    GradientFillSlow(pDC, lpRect, first, second, horizontal);
  else GradientFillFast(pDC, lpRect, first, second, horizontal);
}

// Describes the gradient as two corner vertices and leaves the blending to the system. It does not
// test the pointer or the rectangle; GradientFill has done both before it gets here.
void CTKDrawHelpers::GradientFillFast(CDC* pDC, LPCRECT lpRect, COLORREF first, COLORREF second,
                                      BOOL horizontal) const {
  auto vertex = [](LONG x, LONG y, COLORREF c) {
    TRIVERTEX v{};
    v.x = x;
    v.y = y;
    // TRIVERTEX channels are 16 bits wide with the colour in the high byte, so 0x80 becomes 0x8000
    // and 0xFF becomes 0xFF00.
    v.Red = static_cast<COLOR16>(GetRValue(c) << 8);
    v.Green = static_cast<COLOR16>(GetGValue(c) << 8);
    v.Blue = static_cast<COLOR16>(GetBValue(c) << 8);
    v.Alpha = 0;
    return v;
  };
  TRIVERTEX vertices[2] = {vertex(lpRect->left, lpRect->top, first), vertex(lpRect->right, lpRect->bottom, second)};
  // The two numbers are indexes into `vertices`: the top-left corner, then the bottom-right one.
  GRADIENT_RECT mesh{0, 1};
  CallGradientFill(pDC->GetSafeHdc(), vertices, 2, &mesh, 1, horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

void CTKDrawHelpers::GradientFillSlow(CDC* pDC, LPCRECT lpRect, COLORREF first, COLORREF second, BOOL horizontal) {
  const CRect rect(*lpRect);
  const int w = std::max(1, rect.Width());
  const int h = std::max(1, rect.Height());
  // Strips are limited to the DC's clip box to save work on partial repaints. An empty box falls
  // back to the whole rectangle.
  CRect area;
  pDC->GetClipBox(&area);
  if (area.IsRectEmpty()) area = rect;
  else area.IntersectRect(&area, &rect);
  if (horizontal) {
    for (int x = area.left; x < area.right; ++x) {
      // The weight is measured from the edge of the full rectangle, not of the clipped area, so a
      // partial repaint matches what is already on screen. In a run 100 wide, offset 25 gives the
      // first colour a weight of 0.75; the last strip, offset 99, still has 0.01 of it.
      const double alpha = 1.0 - static_cast<double>(x - rect.left) / w;
      pDC->FillSolidRect(x, area.top, 1, area.Height(), BlendColors(first, second, alpha));
    }
  } else {
    for (int y = area.top; y < area.bottom; ++y) {
      const double alpha = 1.0 - static_cast<double>(y - rect.top) / h;
      pDC->FillSolidRect(area.left, y, area.Width(), 1, BlendColors(first, second, alpha));
    }
  }
}

namespace {

// Clips a gradient's run [lo, hi] along its axis to [clipLo, clipHi]: the
// colours at a cut end are blended where the cut falls (the run ends at
// `end`, `size` long); false when nothing of the run is left.
bool ClipGradientRun(LONG& lo, LONG& hi, LONG clipLo, LONG clipHi, LONG end, double size, COLORREF first,
                     COLORREF second, COLORREF& from, COLORREF& to) {
  // A run that merely touches the clip passes this test and ends up with equal ends; GradientFill
  // then drops it as an empty rectangle.
  if (lo > clipHi || hi < clipLo) return false;
  if (lo < clipLo) {
    // The weight of the first colour is the share of the run still ahead. For a run 0 to 100
    // clipped to 25 to 50, `from` gets 75/100 = 0.75 of the first colour and `to` gets 50/100 =
    // 0.5. Both cuts blend the original colours, so one does not affect the other. `size` must not
    // be zero.
    from = CTKDrawHelpers::BlendColors(first, second, (end - clipLo) / size);
    lo = clipLo;
  }
  if (hi > clipHi) {
    to = CTKDrawHelpers::BlendColors(first, second, (end - clipHi) / size);
    hi = clipHi;
  }
  return true;
}

}  // namespace

// Shrinks the rectangle to the clip and adjusts the end colours to match, so the visible part
// looks as if the whole gradient had been drawn. The DC's own clip region is not changed.
void CTKDrawHelpers::GradientFillClipped(CDC* pDC, LPCRECT lpRect, COLORREF first, COLORREF second, BOOL horizontal,
                                         LPCRECT lpClip) const {
  if (!lpClip) {
    GradientFill(pDC, lpRect, first, second, horizontal);
    return;
  }
  // An empty gradient has no colours to pick between (and no size to
  // divide by).
  if (!lpRect || ::IsRectEmpty(lpRect)) return;
  const CRect r(*lpRect);
  const CRect& c = *reinterpret_cast<const CRect*>(lpClip);
  CRect d = r;
  COLORREF from = first, to = second;
  if (horizontal) {
    // Across the gradient the colours do not vary, so a plain intersection is enough. If nothing
    // overlaps, top passes bottom and GradientFill rejects the rectangle as empty.
    d.top = std::max(d.top, c.top);
    d.bottom = std::min(d.bottom, c.bottom);
    if (!ClipGradientRun(d.left, d.right, c.left, c.right, r.right, r.Width(), first, second, from, to)) return;
  } else {
    d.left = std::max(d.left, c.left);
    d.right = std::min(d.right, c.right);
    if (!ClipGradientRun(d.top, d.bottom, c.top, c.bottom, r.bottom, r.Height(), first, second, from, to)) return;
  }
  GradientFill(pDC, &d, from, to, horizontal);
}

void CTKDrawHelpers::FillGradientColor(CDC* pDC, LPCRECT lpRect, const CTKPaintManagerColorGradient& gradient,
                                       BOOL horizontal, LPCRECT lpClip) const {
  if (!lpRect) return;
  const COLORREF light = gradient.clrLight.GetColor();
  const COLORREF dark = gradient.clrDark.GetColor();
  // At a factor of 0.5 the middle colour is the plain average, which a single run passes through
  // anyway, so no split is needed.
  if (gradient.fGradientFactor == 0.5f) {
    GradientFillClipped(pDC, lpRect, light, dark, horizontal, lpClip);
    return;
  }
  // The factor is the weight of the light colour at the middle: with light 200, dark 100 and
  // factor 0.75 a channel is 175 there, not 150.
  const COLORREF middle = BlendColors(light, dark, gradient.fGradientFactor);
  CRect firstHalf(*lpRect), secondHalf(*lpRect);
  if (horizontal) {
    // Subtracting the rounded-down half from the far edge gives an odd pixel to the first half: 0
    // to 5 splits at 3. At a width of 1 the second half is empty and is skipped further down.
    const int mid = lpRect->right - (lpRect->right - lpRect->left) / 2;
    firstHalf.right = secondHalf.left = mid;
  } else {
    const int mid = lpRect->bottom - (lpRect->bottom - lpRect->top) / 2;
    firstHalf.bottom = secondHalf.top = mid;
  }
  // Both halves get the same clip; a half that lies outside it is dropped in ClipGradientRun. They
  // share `middle`, so no seam shows between them.
  GradientFillClipped(pDC, &firstHalf, light, middle, horizontal, lpClip);
  GradientFillClipped(pDC, &secondHalf, middle, dark, horizontal, lpClip);
}

// ---- colours -------------------------------------------------------------------------------------

COLORREF CTKDrawHelpers::BlendColors(COLORREF a, COLORREF b, double alpha) {
  // `alpha` is the weight of `a`: 1 gives `a`, 0 gives `b`. Fractions are cut off, not rounded;
  // 100 and 200 at 0.25 give 25 + 150 = 175.
  auto channel = [alpha](int x, int y) {
    const double v = std::trunc(x * alpha + y * (1.0 - alpha));
    // Values outside 0..1 for alpha cannot wrap into a neighbouring channel.
    return static_cast<int>(std::clamp(v, 0.0, 255.0));
  };
  return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
             channel(GetBValue(a), GetBValue(b)));
}

// Packs hue (0 to 239) into the low byte, saturation (0 to 240) into the next and lightness (0 to
// 240) into the third, using integer arithmetic. Pure green, RGB(0, 255, 0), gives hue 79,
// saturation 239 and lightness 120.
DWORD CTKDrawHelpers::RGBtoHSLPacked(COLORREF color) {
  const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  const int max = std::max({r, g, b}), min = std::min({r, g, b});
  const int sum = max + min;
  const int l = (sum + 1) / 2;
  // Greys keep these values and pack as hue 239 with saturation 0; HSLPackedToRGB ignores the hue
  // when the saturation is 0.
  int h = 255, s = 0;
  if (max != min) {
    const int d = max - min;
    s = l < 127 ? ((d + 1) * 256) / sum : (d * 256) / (512 - sum);
    int hue;
    if (r == max) hue = (g - b) * 256 / d;
    else if (g == max) hue = (b - r) * 256 / d + 512;
    else hue = (r - g) * 256 / d + 1024;
    h = hue / 6;
    // Reds that lean towards blue give a negative hue and wrap round: RGB(255, 0, 128) yields -21,
    // which becomes 235.
    if (h < 0) h += 256;
  }
  const DWORD ph = static_cast<DWORD>(std::min(h * 239 / 255, 239));
  // The cap matters for very dark colours: RGB(1, 0, 0) gives s = 512, which would scale to 481
  // and spill into the lightness byte.
  const DWORD ps = static_cast<DWORD>(std::min(s * 240 / 255, 240));
  const DWORD pl = static_cast<DWORD>(std::min(l * 240 / 255, 240));
  return ph | (ps << 8) | (pl << 16);
}

namespace {

// Gives one channel from a hue on a circle of 255 steps: it rises from m1 to m2, stays there,
// falls back and rests at m1. m1 and m2 come in multiplied by 255, hence the final division.
// Callers pass hues shifted by 85, a third of the circle, and the first two lines wrap these back.
int HueToChannelPacked(int m1, int m2, int h) {
  if (h < 0) h += 255;
  if (h > 255) h -= 255;
  const int k = (m2 - m1) / 255;
  int v;
  if (6 * h < 255) v = m1 + k * h * 6;
  else if (2 * h < 255) v = m2;
  else if (3 * h < 510) v = m1 + k * (170 - h) * 6;
  else v = m1;
  return v / 255;
}

int Channel255(int v) { return std::clamp(v, 0, 255); }

// The same rise, plateau, fall and rest as HueToChannelPacked, with the hue and the levels as
// fractions of 1.
double HueToChannel(double m1, double m2, double h) {
  if (h < 0) h += 1;
  if (h > 1) h -= 1;
  if (6 * h < 1) return m1 + (m2 - m1) * 6 * h;
  if (2 * h < 1) return m2;
  if (3 * h < 2) return m1 + (m2 - m1) * (2.0 / 3.0 - h) * 6;
  return m1;
}

// Truncates, so 0.5 gives 127. The value must lie in 0 to 1, because just the low byte is kept and
// nothing is clamped.
BYTE LowByteOf255(double value) { return static_cast<BYTE>(static_cast<long long>(value * 255) & 0xFF); }

}  // namespace

// Reverses RGBtoHSLPacked approximately, since both directions round down: RGB(0, 255, 0) packs to
// 79, 239, 120 and comes back as RGB(6, 253, 0). Do not compare colours for equality after a round
// trip.
COLORREF CTKDrawHelpers::HSLPackedToRGB(DWORD hsl) {
  const int h = static_cast<int>(hsl & 0xFF) * 255 / 239;
  const int s = static_cast<int>((hsl >> 8) & 0xFF) * 255 / 240;
  const int l = static_cast<int>((hsl >> 16) & 0xFF) * 255 / 240;
  if (s == 0) {
    const int v = Channel255(l);
    return RGB(v, v, v);
  }
  // m2 and m1 are the highest and lowest channel levels, both multiplied by 255; together they
  // make l * 510, which keeps the lightness midway between them.
  const int m2 = l <= 127 ? l * (s + 255) : (l + s - l * s / 255) * 255;
  const int m1 = l * 510 - m2;
  return RGB(Channel255(HueToChannelPacked(m1, m2, h + 85)), Channel255(HueToChannelPacked(m1, m2, h)),
             Channel255(HueToChannelPacked(m1, m2, h - 85)));
}

// Gives all three results as fractions of 1. A grey gets hue 0 here, unlike the 239 of the packed
// form, and returns early because the hue formula would divide by zero.
void CTKDrawHelpers::RGBtoHSL(COLORREF color, double& hue, double& saturation, double& lightness) {
  const double r = GetRValue(color) / 255.0, g = GetGValue(color) / 255.0, b = GetBValue(color) / 255.0;
  const double max = std::max({r, g, b}), min = std::min({r, g, b});
  lightness = (max + min) / 2;
  if (max == min) {
    hue = saturation = 0;
    return;
  }
  const double d = max - min;
  saturation = lightness < 0.5 ? d / (max + min) : d / (2 - max - min);
  if (r == max) hue = (g - b) / d;
  else if (g == max) hue = 2 + (b - r) / d;
  else hue = 4 + (r - g) / d;
  hue /= 6;
  if (hue < 0) hue += 1;
}

COLORREF CTKDrawHelpers::HSLtoRGB(double hue, double saturation, double lightness) {
  if (saturation == 0) {
    const BYTE v = LowByteOf255(lightness);
    return RGB(v, v, v);
  }
  // m2 is the highest channel and m1 the lowest. With saturation 1 and lightness 0.5 they are 1
  // and 0, so hue 0 gives pure red.
  const double m2 = lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
  const double m1 = 2 * lightness - m2;
  return RGB(LowByteOf255(HueToChannel(m1, m2, hue + 1.0 / 3.0)), LowByteOf255(HueToChannel(m1, m2, hue)),
             LowByteOf255(HueToChannel(m1, m2, hue - 1.0 / 3.0)));
}

// ---- drawing -------------------------------------------------------------------------------------

void CTKDrawHelpers::ExcludeCorners(CDC* pDC, LPCRECT lpRect) {
  if (!pDC || !pDC->GetSafeHdc() || !lpRect) return;
  const CRect r(*lpRect);
  // Right and bottom edges are exclusive, hence the steps back by one. The four pixels stay out of
  // the DC's clip region until the caller restores it.
  pDC->ExcludeClipRect(r.left, r.top, r.left + 1, r.top + 1);
  pDC->ExcludeClipRect(r.right - 1, r.top, r.right, r.top + 1);
  pDC->ExcludeClipRect(r.left, r.bottom - 1, r.left + 1, r.bottom);
  pDC->ExcludeClipRect(r.right - 1, r.bottom - 1, r.right, r.bottom);
}

void CTKDrawHelpers::Triangle(CDC* pDC, CPoint p0, CPoint p1, CPoint p2, COLORREF color) {
  if (!pDC || !pDC->GetSafeHdc()) return;
  const POINT points[3] = {p0, p1, p2};
  // Pen and brush share the colour because Polygon draws the outline with the one and fills with
  // the other; the border pixels thus match the inside.
  CTKPenDC pen(pDC->GetSafeHdc(), color);
  CTKBrushDC brush(pDC->GetSafeHdc(), color);
  pDC->Polygon(points, 3);
}

BOOL CTKDrawHelpers::IsLowResolution(HDC hdc) { return CTKColorManager::IsLowResolution(hdc); }

// ---- right-to-left layouts -----------------------------------------------------------------------

namespace {

using PFNGETLAYOUT = DWORD(HDC);
using PFNSETLAYOUT = DWORD(HDC, DWORD);

// Resolved once: the address, or null when the module or the name is missing.
struct LayoutEntryPoints {
  PFNGETLAYOUT* get = nullptr;
  PFNSETLAYOUT* set = nullptr;
  LayoutEntryPoints() {
    // The module is looked up, not loaded, so no reference is held that would need to be released.
    if (HMODULE gdi = ::GetModuleHandleW(u"GDI32.DLL")) {
      get = pv::ProcAs<PFNGETLAYOUT>(::GetProcAddress(gdi, "GetLayout"));
      set = pv::ProcAs<PFNSETLAYOUT>(::GetProcAddress(gdi, "SetLayout"));
    }
  }
};

const LayoutEntryPoints& Layout() {
  static const LayoutEntryPoints entries;
  return entries;
}

}  // namespace

// Without the system function the layout reads as 0, so IsContextRTL reports left to right and
// drawing goes on unmirrored.
DWORD GetDCLayout(HDC hdc) { return Layout().get ? Layout().get(hdc) : 0; }

DWORD SetDCLayout(HDC hdc, DWORD layout) { return Layout().set ? Layout().set(hdc, layout) : 0; }

// Any nonzero layout value counts as right to left, not just the mirroring bit.
BOOL CTKDrawHelpers::IsContextRTL(CDC* pDC) { return pDC && pDC->GetSafeHdc() && GetDCLayout(pDC->GetSafeHdc()) != 0; }

void CTKDrawHelpers::SetContextRTL(CDC* pDC, DWORD layout) {
  if (pDC && pDC->GetSafeHdc()) SetDCLayout(pDC->GetSafeHdc(), layout);
}

void CTKDrawHelpers::MirrorArrowKey(CWnd* pWnd, UINT* key) {
  if (!key || !pWnd || !pWnd->GetSafeHwnd()) return;
  if (!(pWnd->GetExStyle() & WS_EX_LAYOUTRTL)) return;
  // The `else` is essential: two separate tests would turn a left key into right and straight back
  // again.
  if (*key == VK_LEFT) *key = VK_RIGHT;
  else if (*key == VK_RIGHT) *key = VK_LEFT;
}

BOOL CTKDrawHelpers::IsCursorKey(UINT key) {
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      return TRUE;
    default:
      return FALSE;
  }
}

// Converts to coordinates of the whole window, borders and caption included, not of its client
// area. In a mirrored window x runs from the right edge: for a window from 100 to 300, screen x
// 280 becomes 20 instead of 180.
void CTKDrawHelpers::ScreenToWindow(CWnd* pWnd, LPPOINT point) {
  if (!point || !pWnd || !pWnd->GetSafeHwnd()) return;
  CRect rect;
  pWnd->GetWindowRect(&rect);
  point->y -= rect.top;
  point->x = (pWnd->GetExStyle() & WS_EX_LAYOUTRTL) ? rect.right - point->x : point->x - rect.left;
}

// ---- windows -------------------------------------------------------------------------------------

BOOL CTKDrawHelpers::IsTopParentActive(CWnd* pWnd) {
  if (!pWnd || !pWnd->GetSafeHwnd()) return FALSE;
  HWND top = pWnd->GetSafeHwnd();
  // Parent for a child, owner for an owned window; a bound on the walk keeps
  // a corrupt chain from looping.
  for (int depth = 0; depth < 256; ++depth) {
    // GetParent gives the owner for popup windows, but not for owned overlapped ones; the GW_OWNER
    // query covers those.
    HWND next = ::GetParent(top);
    if (!next) next = ::GetWindow(top, GW_OWNER);
    if (!next) break;
    top = next;
  }
  // Comparing with the last active popup lets a frame count as active while one of its own dialogs
  // is in front.
  return ::GetForegroundWindow() == ::GetLastActivePopup(top);
}

BOOL CTKDrawHelpers::GetIconLogFont(LOGFONTW* logFont) {
  if (!logFont) return FALSE;
  ::SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(LOGFONTW), logFont, 0);
  // The charset comes from the resource manager and replaces the one the system reported, so it
  // must be set after the system call has filled the structure.
  logFont->lfCharSet = GetResourceManager()->GetFontCharset();
  return TRUE;
}

BOOL CTKDrawHelpers::RegisterWndClass(HINSTANCE instance, LPCTSTR className, UINT style, HICON icon,
                                      HBRUSH background) {
  if (!className) return FALSE;
  WNDCLASS wc{};
  wc.style = style;
  // Windows of the class have default behaviour until they are subclassed.
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = instance ? instance : AfxGetInstanceHandle();
  wc.hIcon = icon;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = className;
  return AfxRegisterClass(&wc);
}

// ---- the click-outside hook ----------------------------------------------------------------------

namespace {

// One hook per process, on the thread that installed it, and one target.
// The target is kept by handle so that a destroyed window lets clicks through.
HHOOK g_hClickOutsideHook = nullptr;
HWND g_hClickOutsideTarget = nullptr;

LRESULT ClickOutsideHookProc(int code, WPARAM wParam, LPARAM lParam) {
  // Runs for mouse messages of the hooked thread. HC_ACTION marks the calls a hook may act on;
  // wParam then holds the message and lParam the mouse data.
  if (code == HC_ACTION && g_hClickOutsideTarget && ::IsWindow(g_hClickOutsideTarget) && lParam &&
      CTKDrawHelpers::IsButtonDownMessage(static_cast<UINT>(wParam))) {
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    CRect rect;
    ::GetWindowRect(g_hClickOutsideTarget, &rect);
    // Both the rectangle and the hook's point are in screen coordinates, so they compare directly.
    // Clicks inside the target fall through to the next hook.
    if (!rect.PtInRect(info->pt)) {
      // The framework's owner when one is set, else the parent.
      CWnd* owner = CWnd::FromHandle(g_hClickOutsideTarget)->GetOwner();
      if (HWND focus = owner ? owner->GetSafeHwnd() : nullptr) ::SetFocus(focus);
      // A nonzero result swallows the click: the window under the cursor does not get it, and the
      // focus has moved to the owner if there is one.
      return 1;
    }
  }
  return ::CallNextHookEx(g_hClickOutsideHook, code, wParam, lParam);
}

}  // namespace

// Counts presses in client and non-client areas. Releases, moves, double-click messages and the
// extra buttons are not included, so the hook lets them pass.
BOOL CTKDrawHelpers::IsButtonDownMessage(UINT nMessage) {
  switch (nMessage) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
      return TRUE;
    default:
      return FALSE;
  }
}

void CTKDrawHelpers::SetClickOutsideHook(CWnd* pWnd) {
  if (pWnd) {
    // A second call keeps the installed hook and just changes the target. The hook watches the
    // thread that made the first call, so later targets should belong to that thread too.
    if (!g_hClickOutsideHook)
      g_hClickOutsideHook = ::SetWindowsHookEx(WH_MOUSE, ClickOutsideHookProc, nullptr, ::GetCurrentThreadId());
    g_hClickOutsideTarget = pWnd->GetSafeHwnd();
    return;
  }
  // A null window ends the watch. Calling it again with no hook installed does no harm.
  if (g_hClickOutsideHook) ::UnhookWindowsHookEx(g_hClickOutsideHook);
  g_hClickOutsideHook = nullptr;
  g_hClickOutsideTarget = nullptr;
}

// ---- texts and fonts -----------------------------------------------------------------------------

void CTKDrawHelpers::StripMnemonics(CString& text) {
  CString out;
  const int length = text.GetLength();
  for (int i = 0; i < length; ++i) {
    WCHAR ch = text.GetAt(i);
    if (ch == u'&') {
      // Skips the ampersand and copies the next character unseen: "&Open" gives "Open", "A && B"
      // gives "A & B", and a lone ampersand at the end is dropped.
      if (++i >= length) break;
      ch = text.GetAt(i);
    }
    out.AppendChar(ch);
  }
  text = out;
}

void StripMnemonicsInPlace(LPWSTR text) {
  // A pointer of -1 is the common controls' mark for text supplied by callback, not a string, and
  // must not be read.
  if (!text || text == reinterpret_cast<LPWSTR>(static_cast<INT_PTR>(-1))) return;
  WCHAR* out = text;
  for (const WCHAR* in = text; *in; ++in) {
    // Stops when the ampersand is the last character; otherwise the loop's own step would run past
    // the terminator. Writing in place works because `out` cannot overtake `in`.
    if (*in == u'&' && !*++in) break;
    *out++ = *in;
  }
  *out = 0;
}

void CTKDrawHelpers::GetWindowTextDefault(HWND hwnd, CString& text) {
  // Calls the default procedure directly, which reads the stored text without going through the
  // window's own handling of these messages.
  const int length = static_cast<int>(::DefWindowProcW(hwnd, WM_GETTEXTLENGTH, 0, 0));
  if (length <= 0) {
    text.Empty();
    return;
  }
  // One extra element holds the terminator, and the zero fill keeps the buffer terminated even if
  // nothing is copied.
  std::vector<WCHAR> buffer(static_cast<size_t>(length) + 1, 0);
  ::DefWindowProcW(hwnd, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(buffer.data()));
  text = buffer.data();
}

CString CTKDrawHelpers::GetWindowTextDefault(HWND hwnd) {
  CString text;
  GetWindowTextDefault(hwnd, text);
  return text;
}

BOOL CTKDrawHelpers::FontExists(LPCTSTR faceName) {
  // Asked by name alone: an enumeration would measure the face for the
  // callback, which only looks at the name.
  return pv::gdi::FaceIsEnumerated(faceName);
}

CString CTKDrawHelpers::GetDefaultFontFaceName(BOOL preferTahoma) {
  LOGFONTW lf{};
  ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  // The GUI font's face is used for charsets above 2, that is, not ANSI, default or symbol, where
  // Arial might lack the script. "MS Shell Dlg" is excluded because it is a logical name that maps
  // to another face.
  const bool useGuiFace =
      GetOSVersionInfo()->IsWin2000OrLater() && lf.lfCharSet > 2 && _wcsicmp(lf.lfFaceName, u"MS Shell Dlg") != 0;
  // The GUI face is also the last resort when Arial is not installed. Tahoma is therefore
  // considered only on systems that have Arial.
  if (useGuiFace || !FontExists(u"Arial")) return CString(lf.lfFaceName);
  if (preferTahoma && FontExists(u"Tahoma")) return CString(u"Tahoma");
  return CString(u"Arial");
}

// ---- rectangles ----------------------------------------------------------------------------------

CPoint GetCursorPosInClient(CWnd* pWnd) {
  POINT point{};
  ::GetCursorPos(&point);
  // Without a usable window the point stays in screen coordinates.
  if (pWnd && pWnd->GetSafeHwnd()) pWnd->ScreenToClient(&point);
  return CPoint(point);
}

CRect MakeEmptyRect() { return CRect(0, 0, 0, 0); }

CRect WindowRectOfHandle(HWND hwnd) {
  CRect rect(0, 0, 0, 0);
  // A null or destroyed window leaves the rectangle at zeros, so callers can test for an empty
  // result instead of checking the handle first.
  if (hwnd && ::IsWindow(hwnd)) ::GetWindowRect(hwnd, &rect);
  return rect;
}

CRect WindowRectOf(const CWnd* pWnd) { return pWnd ? WindowRectOfHandle(pWnd->GetSafeHwnd()) : MakeEmptyRect(); }

CRect ClientRectOf(const CWnd* pWnd) {
  CRect rect(0, 0, 0, 0);
  // Client rectangles start at 0, 0, so the right and bottom values are the width and height.
  if (pWnd && ::IsWindow(pWnd->GetSafeHwnd())) ::GetClientRect(pWnd->GetSafeHwnd(), &rect);
  return rect;
}

namespace {

BYTE MixChannel(int from, int to, double t) { return static_cast<BYTE>(from + t * (to - from)); }

COLORREF MixRim(COLORREF from, COLORREF to, double t) {
  return RGB(MixChannel(GetRValue(from), GetRValue(to), t), MixChannel(GetGValue(from), GetGValue(to), t),
             MixChannel(GetBValue(from), GetBValue(to), t));
}

}  // namespace

void CTKDrawHelpers::FillCircleAntialiased(CDC* pDC, CRect rc, COLORREF clrRim, COLORREF clrFill) {
  const int side = rc.Width();
  // Anything but a non-empty square is ignored; no ellipse is drawn.
  if (!pDC || side <= 0 || side != rc.Height()) return;
  // The radius stays 0.75 short of the half side to leave room for the soft rim. A side of 10
  // gives radius 4.25 and, for a square starting at 0, the centre 4.5, midway between pixels 4 and
  // 5.
  const double radius = side / 2.0 - 0.75;
  const double cx = (rc.left + rc.right - 1) / 2.0;
  const double cy = (rc.top + rc.bottom - 1) / 2.0;
  for (int y = rc.top; y < rc.bottom; ++y) {
    for (int x = rc.left; x < rc.right; ++x) {
      // Distance decides the pixel: more than 1 inside the radius is plain fill, within 1 of it is
      // blended rim, and further out stays untouched. With side 10, pixel (0, 4) lies about 4.53
      // from the centre, so t is about 0.28 and the rim takes 28 percent of the background.
      const double m = std::hypot(x - cx, y - cy);
      if (m < radius - 1) {
        pDC->SetPixel(x, y, clrFill);
      } else if (m <= radius + 1) {
        const double t = m - radius;
        // Outside the circle the rim fades into what is there, inside into the fill.
        const COLORREF other = t >= 0 ? pDC->GetPixel(x, y) : clrFill;
        // The outer half of the rim blends with pixels read from the DC, so the background must be
        // painted first, and drawing the circle twice makes its edge heavier.
        pDC->SetPixel(x, y, MixRim(clrRim, other, std::fabs(t)));
      }
    }
  }
}
