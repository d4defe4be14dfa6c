/*
 * Paints a scroll bar or slider from the layout that CTKScrollBase keeps in m_spi; nothing here
 * computes positions, so the layout has to be current before a draw. The metrics read here feed
 * that layout in turn, since CalcPartRects takes the arrow length and any fixed thumb size from
 * the paint manager. Each draw first asks the bar which part is pressed or hot, then paints
 * arrows, track and thumb through the visual style or with plain GDI calls. The slider reuses the
 * same data and part codes but replaces both the metrics and the drawing.
 */
#include "toolkit/common/scrollbarpaintmanager.h"

#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "platform/framework/afxwnd.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/common/scrollbase.h"
#include "toolkit/common/winthemewrapper.h"

namespace {

COLORREF Color(int index) { return GetColorManager()->GetColor(index); }

constexpr int kFace = COLOR_3DFACE;            // 15
constexpr int kShadow = COLOR_3DSHADOW;        // 16
constexpr int kHighlight = COLOR_3DHIGHLIGHT;  // 20

// The visual style's state for a part: 1 normal, 2 hot, 3 pressed, 4 disabled.
int ThemeState(BOOL enabled, BOOL pressed, BOOL hot) {
  // The order of the tests sets the priority: a disabled part gives 4 even while pressed, and a
  // pressed part gives 3 even if hot.
  if (!enabled) return 4;
  if (pressed) return 3;
  return hot ? 2 : 1;
}

}  // namespace

// The wrapper is created here and deleted in the destructor, while pPaintManager is just kept as a
// pointer. The wrapper has to exist before ReadMetrics runs, because that opens the theme through
// it.
CTKScrollBarPaintManager::CTKScrollBarPaintManager(CTKPaintThemeSource* pPaintManager)
    : m_pThemeScrollBar(new CTKWinThemeWrapper()), m_pPaintManager(pPaintManager) {
  CTKScrollBarPaintManager::ReadMetrics();
}

CTKScrollBarPaintManager::~CTKScrollBarPaintManager() { delete m_pThemeScrollBar; }

// The call is virtual, so for a slider it ends in the override that puts the fixed sizes back
// after the system values are read.
void CTKScrollBarPaintManager::RefreshMetrics() { ReadMetrics(); }

void CTKScrollBarPaintManager::ReadMetrics() {
  // CalcPartRects uses m_cxHScroll as the arrow length of a horizontal bar and m_cyVScroll as that
  // of a vertical one.
  m_cxHScroll = ::GetSystemMetrics(SM_CXHSCROLL);
  m_cyHScroll = ::GetSystemMetrics(SM_CYHSCROLL);
  m_cyVScroll = ::GetSystemMetrics(SM_CYVSCROLL);
  m_cxVScroll = ::GetSystemMetrics(SM_CXVSCROLL);
  m_pThemeScrollBar->OpenThemeData(nullptr, u"SCROLLBAR");
}

void CTKScrollBarPaintManager::DrawArrowGlyph(CDC* pDC, CRect rcArrow, int nType, BOOL bEnabled) {
  const int side = std::min(rcArrow.Width(), rcArrow.Height());
  // The font height is side - 4, and a height of 0 would make GDI choose a default size, so small
  // buttons get no glyph.
  if (side < 6) return;
  CFont font;
  font.CreateFont(side - 4, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, u"MARLETT");
  static const WCHAR glyphs[] = {u'5', u'6', u'3', u'4'};  // up, down, left, right
  // Declared after the font so that it is destroyed first: the font is out of the DC before the
  // CFont deletes it.
  CTKFontDC fontDC(pDC, &font, bEnabled ? RGB(0, 0, 0) : ::GetSysColor(COLOR_BTNSHADOW));
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  // The glyph sits 2 pixels inside a centred square. A button 20 wide and 16 high gives side 16
  // and a font 12 high, drawn 4 from the left and 2 from the top.
  pDC->TextOut(rcArrow.left + (rcArrow.Width() - side) / 2 + 2, rcArrow.top + (rcArrow.Height() - side) / 2 + 2,
               &glyphs[std::clamp(nType, 0, 3)], 1);
  pDC->SetBkMode(oldMode);
}

namespace {

// The part drawn pressed (while tracking, with the pointer on the part or
// dragging the thumb) and the part drawn hot (while not tracking).
void PressedAndHotParts(const CTKScrollBase* pScrollBar, int* pPressed, int* pHot) {
  // m_nPressedHt has two meanings, and the track info decides which one holds. When the pointer
  // has left a held arrow or page area, both results stay 0 and the part is drawn normal.
  if (const TK_SCROLLBAR_TRACKINFO* track = pScrollBar->GetTrackInfo()) {
    if (track->bDragThumb || track->bInside) *pPressed = pScrollBar->m_nPressedHt;
  } else {
    *pHot = pScrollBar->m_nPressedHt;
  }
}

}  // namespace

void CTKScrollBarPaintManager::DrawScrollBar(CDC* pDC, CTKScrollBase* pScrollBar) {
  if (!pDC || !pScrollBar) return;
  const TK_SCROLLBAR_POSINFO& spi = pScrollBar->m_spi;
  int pressed = 0;
  int hot = 0;
  PressedAndHotParts(pScrollBar, &pressed, &hot);
  if (spi.pxRight - spi.pxLeft <= 0) return;

  const BOOL vertical = pScrollBar->IsVertical();
  // There must be something to scroll. A range of 0 to 99 with page 100 gives 0 and is disabled;
  // page 10 gives 90 and is enabled.
  const BOOL enabled = spi.posMax - spi.page - spi.posMin + 1 > 0 && pScrollBar->IsScrollBarEnabled();
  // On a short bar the minimum thumb can be longer than the space between the arrows. Its end then
  // passes the second arrow, and the track is drawn without a thumb.
  const BOOL thumb = enabled && spi.pxThumbBottom <= spi.pxDownArrow;
  // Turns a stretch along the axis into a rectangle. For a horizontal bar pxLeft and pxRight hold
  // the top and bottom edges, hence the swapped arguments.
  const auto part = [&](int from, int to) {
    return vertical ? CRect(spi.pxLeft, from, spi.pxRight, to) : CRect(from, spi.pxLeft, to, spi.pxRight);
  };
  CRect rcUp = part(spi.pxTop, spi.pxUpArrow);
  CRect rcDown = part(spi.pxDownArrow, spi.pxBottom);
  CRect rcTrack = part(spi.pxUpArrow, spi.pxDownArrow);
  CRect rcPageUp = part(spi.pxUpArrow, spi.pxThumbTop);
  CRect rcThumb = part(spi.pxThumbTop, spi.pxThumbBottom);
  CRect rcPageDown = part(spi.pxThumbBottom, spi.pxDownArrow);
  const TKScrollBarStyle style = pScrollBar->GetScrollBarStyle();
  const auto is = [](int code, int which) { return code == which ? TRUE : FALSE; };

  // Without an open visual style, Themed falls through to the drawing below. Of the styles that
  // arrive there, Flat gets the flat look and all others the classic one.
  if (style == TKScrollBarStyle::Themed && m_pThemeScrollBar->IsAppThemed() && m_pThemeScrollBar->GetThemeHandle()) {
    const HDC hdc = pDC->GetSafeHdc();
    // Part 1 holds all arrow buttons, four states per direction in the order up, down, left,
    // right. A pressed right arrow is 12 + 3 = 15. The codes 60 to 64 compared below are the kHit
    // values of CTKScrollBase.
    const int upBase = vertical ? 0 : 8;
    const int downBase = vertical ? 4 : 12;
    m_pThemeScrollBar->DrawThemeBackground(hdc, 1, upBase + ThemeState(enabled, is(pressed, 60), is(hot, 60)), &rcUp,
                                           nullptr);
    m_pThemeScrollBar->DrawThemeBackground(hdc, 1, downBase + ThemeState(enabled, is(pressed, 61), is(hot, 61)),
                                           &rcDown, nullptr);
    if (rcTrack.IsRectEmpty()) return;
    const int pageBefore = vertical ? 6 : 4;
    const int pageAfter = vertical ? 7 : 5;
    // With no thumb there is no split into two page areas, so one part covers the whole track.
    if (!thumb) {
      m_pThemeScrollBar->DrawThemeBackground(hdc, pageBefore, ThemeState(enabled, FALSE, FALSE), &rcTrack, nullptr);
      return;
    }
    m_pThemeScrollBar->DrawThemeBackground(hdc, pageBefore, ThemeState(enabled, is(pressed, 62), is(hot, 62)),
                                           &rcPageUp, nullptr);
    m_pThemeScrollBar->DrawThemeBackground(hdc, pageAfter, ThemeState(enabled, is(pressed, 63), is(hot, 63)),
                                           &rcPageDown, nullptr);
    const int thumbState = ThemeState(enabled, is(pressed, 64), is(hot, 64));
    m_pThemeScrollBar->DrawThemeBackground(hdc, vertical ? 3 : 2, thumbState, &rcThumb, nullptr);
    // The grip mark goes on top of the thumb, and just from a length of 14 pixels up.
    if (spi.pxThumbBottom - spi.pxThumbTop > 13)
      m_pThemeScrollBar->DrawThemeBackground(hdc, vertical ? 9 : 8, thumbState, &rcThumb, nullptr);
    return;
  }

  const BOOL flat = style == TKScrollBarStyle::Flat;
  // A pressed flat button swaps the light and dark edges to look sunken. The hot part is not shown
  // in the flat and classic looks.
  const auto drawArrow = [&](CRect rc, int code, int glyph, UINT frameState) {
    const BOOL down = pressed == code;
    if (flat) {
      pDC->FillSolidRect(&rc, Color(kFace));
      if (down) pDC->Draw3dRect(&rc, Color(kShadow), Color(kHighlight));
      else pDC->Draw3dRect(&rc, Color(kHighlight), Color(kShadow));
      DrawArrowGlyph(pDC, rc, glyph, enabled);
    } else {
      pDC->DrawFrameControl(&rc, DFC_SCROLL, frameState | (down ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
    }
  };
  drawArrow(rcUp, 60, vertical ? 0 : 2, vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT);
  drawArrow(rcDown, 61, vertical ? 1 : 3, vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT);
  if (rcTrack.IsRectEmpty()) return;

  CWnd* parent = pScrollBar->GetParentWindow();
  const HWND hWnd = CWnd::HwndOf(parent);
  // DefWindowProcW is called directly, so the parent's own handler for this message is not asked.
  // The brush belongs to the system and must not be deleted here.
  HBRUSH brush = reinterpret_cast<HBRUSH>(::DefWindowProcW(
      hWnd, WM_CTLCOLORSCROLLBAR, reinterpret_cast<WPARAM>(pDC->GetSafeHdc()), reinterpret_cast<LPARAM>(hWnd)));
  ::FillRect(pDC->GetSafeHdc(), &rcTrack, brush ? brush : ::GetSysColorBrush(COLOR_SCROLLBAR));
  if (!thumb) return;
  // Inverting works on the pixels already there, so the track has to be filled first.
  if (pressed == 62) pDC->InvertRect(&rcPageUp);
  if (pressed == 63) pDC->InvertRect(&rcPageDown);
  pDC->FillSolidRect(&rcThumb, Color(kFace));
  if (flat) pDC->Draw3dRect(&rcThumb, Color(kHighlight), Color(kShadow));
  else pDC->DrawEdge(&rcThumb, EDGE_RAISED, BF_RECT | BF_ADJUST);
}

// ---- the slider ----------------------------------------------------------------------------------

CTKSliderPaintManager::CTKSliderPaintManager(CTKPaintThemeSource* pPaintManager)
    : CTKScrollBarPaintManager(pPaintManager) {
  // While the base constructor runs, the slider's override is not yet in reach, so the fixed sizes
  // have to be set by this second call.
  CTKSliderPaintManager::ReadMetrics();
}

void CTKSliderPaintManager::ReadMetrics() {
  // The base call comes first because it would overwrite the sizes set below. The nonzero thumb
  // size also makes OnThumbTrackMove follow the pointer however far it strays from the bar.
  CTKScrollBarPaintManager::ReadMetrics();
  m_cxHScroll = 16;
  m_cyHScroll = 16;
  m_nThumbSize = 11;
}

void CTKSliderPaintManager::DrawScrollBar(CDC* pDC, CTKScrollBase* pScrollBar) {
  if (!pDC || !pScrollBar || pScrollBar->IsVertical()) return;
  const TK_SCROLLBAR_POSINFO& spi = pScrollBar->m_spi;
  int pressed = 0;
  int hot = 0;
  PressedAndHotParts(pScrollBar, &pressed, &hot);
  const COLORREF clrFace = Color(kFace);
  const COLORREF clrShadow = Color(kShadow);
  const COLORREF clrHighlight = Color(kHighlight);
  const int top = spi.rc.top;
  const int bottom = spi.rc.bottom;
  // The upper of the two groove rows. For top 0 and bottom 16 it is 7, so the groove takes rows 7
  // and 8.
  const int y0 = (top + bottom - 2) / 2;

  // Groove.
  pDC->FillSolidRect(spi.pxUpArrow, y0, spi.pxDownArrow - spi.pxUpArrow, 1, clrShadow);
  pDC->FillSolidRect(spi.pxUpArrow, y0 + 1, spi.pxDownArrow - spi.pxUpArrow, 1, clrHighlight);

  // Ticks.
  const int u = (y0 + 2 + y0 - 8) / 2;
  // With y0 = 7, u is 4: the dark column covers rows 4 to 7 and 9 to 10, leaving the light groove
  // row 8 visible between them, and the light column beside it covers rows 5 to 11.
  const auto tick = [&](int x) {
    pDC->FillSolidRect(x - 1, u, 1, 4, clrShadow);
    pDC->FillSolidRect(x - 1, u + 5, 1, 2, clrShadow);
    pDC->FillSolidRect(x, u + 1, 1, 7, clrHighlight);
  };
  // The range test also keeps the division below from dividing by zero.
  if (!pScrollBar->m_arrTicks.empty() && spi.posMin < spi.posMax) {
    // The inset of 6 is about half the thumb's 11 pixels, so the outermost ticks line up with the
    // thumb's centre at the ends of its travel.
    const int left = spi.pxUpArrow + 6;
    const int width = spi.pxDownArrow - 6 - left;
    for (double value : pScrollBar->m_arrTicks) {
      // With width 100 and a range of 0 to 200, the value 50 lands at 25. Ticks that fall outside
      // the groove are dropped.
      const int x = static_cast<int>(width * (value - spi.posMin) / (spi.posMax - spi.posMin));
      if (x >= 0 && x <= width) tick(left + x);
    }
  } else {
    tick((spi.pxUpArrow + spi.pxDownArrow) / 2);
  }

  // Minus and plus buttons.
  const auto button = [&](CRect rc, int code, bool plus) {
    const COLORREF fill = hot == code ? clrHighlight : clrFace;
    // Without a paint manager the circles are left out, but the minus and plus signs are still
    // drawn.
    if (m_pPaintManager) {
      CTKDrawHelpers::FillCircleAntialiased(pDC, rc, clrShadow, fill);
      // The smaller light circle leaves a dark rim around it; a pressed button goes without it.
      if (pressed != code) {
        CRect inner = rc;
        inner.DeflateRect(1, 1);
        CTKDrawHelpers::FillCircleAntialiased(pDC, inner, clrHighlight, fill);
      }
    }
    const CPoint centre = rc.CenterPoint();
    pDC->FillSolidRect(centre.x - 4, centre.y - 1, 8, 2, RGB(0, 0, 0));
    if (plus) pDC->FillSolidRect(centre.x - 1, centre.y - 4, 2, 8, RGB(0, 0, 0));
  };
  button(CRect(spi.pxTop, top, spi.pxUpArrow, bottom), CTKScrollBase::kHitUpArrow, false);
  button(CRect(spi.pxDownArrow, top, spi.pxBottom, bottom), CTKScrollBase::kHitDownArrow, true);

  // Thumb: a pentagon pointing down.
  const BOOL enabled = spi.posMax - spi.page - spi.posMin + 1 > 0 && pScrollBar->IsScrollBarEnabled();
  // A disabled slider keeps its groove, ticks and buttons but shows no thumb.
  if (!enabled) return;
  const int ux = (spi.pxThumbTop + spi.pxThumbBottom) / 2 - 4;
  const int vy = (top + bottom - 13) / 2;
  const POINT outer[] = {{ux, vy}, {ux + 8, vy}, {ux + 8, vy + 9}, {ux + 4, vy + 13}, {ux, vy + 9}, {ux, vy}};
  {
    // The inner block puts the old pen and brush back before the highlight pen is selected further
    // down.
    CTKPenDC pen(pDC, clrShadow);
    CTKBrushDC brush(pDC->GetSafeHdc(), hot == CTKScrollBase::kHitThumb ? clrHighlight : clrFace);
    pDC->Polygon(outer, 6);
  }
  if (pressed != CTKScrollBase::kHitThumb) {
    // Polyline does not close a figure by itself, so the last point repeats the first.
    const POINT inner[] = {{ux + 1, vy + 1},  {ux + 7, vy + 1}, {ux + 7, vy + 9},
                           {ux + 4, vy + 12}, {ux + 1, vy + 9}, {ux + 1, vy + 1}};
    CTKPenDC pen(pDC, clrHighlight);
    pDC->Polyline(inner, 6);
  }
}
