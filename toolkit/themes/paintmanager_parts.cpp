// The shared helpers of the looks and the operations a look may leave to
// the base: indexed fills and lines, glyphs, pixel blending, the status
// bar's switches and button faces, and the few parts with no drawing here.
#include <algorithm>
#include <vector>

#include "platform/framework/afxwnd.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/statusbar.h"
#include "toolkit/commandbars/statusbarpane.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/common/scrollbarpaintmanager.h"
#include "toolkit/common/winthemewrapper.h"
#include "toolkit/themes/paintmanager.h"

namespace {

// A status-bar switch, measured.
constexpr int kSwitchWidth = 18;
// The colour-scheme choices that follow the colour manager: its current
// scheme, its detected one.
constexpr int kSchemeAutomatic = 7;
constexpr int kSchemeDetected = 6;

}  // namespace

// ---- shared helpers ----

void CTKPaintManager::FillRectIndexed(CDC* pDC, CRect rc, int nBorder, int nFill) {
  if (nFill != kTKColorNone) pDC->FillSolidRect(rc, GetColor(nFill));
  // The border is skipped when its index equals the fill's, since it would not show on the fill.
  // Either index may be kTKColorNone to leave that part alone; with both so, nothing is drawn and
  // the pixels underneath stay.
  if (nBorder != nFill && nBorder != kTKColorNone) {
    const COLORREF clr = GetColor(nBorder);
    pDC->Draw3dRect(rc, clr, clr);
  }
}

void CTKPaintManager::Draw3dRectIndexed(CDC* pDC, CRect rc, int nTopLeft, int nBottomRight) {
  // As Draw3dRect, each pair of sides left out for "no colour".
  if (nTopLeft != kTKColorNone) {
    const COLORREF clr = GetColor(nTopLeft);
    // The top and left sides stop one pixel short, which leaves the top-right and bottom-left
    // corners to the other pair. In a rectangle from 0,0 to 10,6 the top covers x 0 to 8 and the
    // left side y 0 to 4, while the right side fills x 9 and the bottom y 5 in full. Without a
    // bottom-right colour those two corners stay untouched.
    pDC->FillSolidRect(rc.left, rc.top, rc.Width() - 1, 1, clr);
    pDC->FillSolidRect(rc.left, rc.top, 1, rc.Height() - 1, clr);
  }
  if (nBottomRight != kTKColorNone) {
    const COLORREF clr = GetColor(nBottomRight);
    pDC->FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), clr);
    pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, clr);
  }
}

// The end x1 is left out, as LineTo leaves out its last point: a line from 3 to 8 fills the five
// pixels 3 to 7. DrawVerticalLine treats y1 in the same way, so DrawLineIndexed can switch between
// fills and a pen without a line changing length.
void CTKPaintManager::DrawHorizontalLine(CDC* pDC, int x0, int y, int x1, COLORREF clr) {
  pDC->FillSolidRect(x0, y, x1 - x0, 1, clr);
}

void CTKPaintManager::DrawVerticalLine(CDC* pDC, int x, int y0, int y1, COLORREF clr) {
  pDC->FillSolidRect(x, y0, 1, y1 - y0, clr);
}

void CTKPaintManager::DrawLineIndexed(CDC* pDC, int x0, int y0, int x1, int y1, int nIndex) {
  if (nIndex == kTKColorNone) return;
  const COLORREF clr = GetColor(nIndex);
  // Level and upright lines are filled as one-pixel rectangles and need no pen; a slanted line
  // alone pays for creating and selecting one.
  if (y0 == y1) {
    DrawHorizontalLine(pDC, x0, y0, x1, clr);
  } else if (x0 == x1) {
    DrawVerticalLine(pDC, x0, y0, y1, clr);
  } else {
    CTKPenDC pen(pDC->GetSafeHdc(), clr);
    DrawLine(pDC, x0, y0, x1, y1);
  }
}

void CTKPaintManager::DrawTriangle(CDC* pDC, CPoint pt0, CPoint pt1, CPoint pt2, COLORREF clr) {
  CTKDrawHelpers::Triangle(pDC, pt0, pt1, pt2, clr);
}

// Draws with whatever pen the DC holds, so the caller selects one first, usually through a
// CTKPenDC that lives as long as the strokes. The end point itself is not drawn, and the DC's
// current position is left there.
void CTKPaintManager::DrawLine(CDC* pDC, int x0, int y0, int x1, int y1) {
  pDC->MoveTo(x0, y0);
  pDC->LineTo(x1, y1);
}

void CTKPaintManager::GradientFillClipped(CDC* pDC, CRect rc, COLORREF clrFrom, COLORREF clrTo, BOOL bHorizontal,
                                          CRect rcClip) {
  GetDrawHelpers()->GradientFillClipped(pDC, rc, clrFrom, clrTo, bHorizontal, rcClip);
}

// Both arrays must hold at least nCount entries, paired by position. A pair whose index lies
// outside the colour table is passed over, and the pairs after it are still applied; where an
// index is repeated, the last pair is the one that remains.
void CTKPaintManager::SetColorTableEntries(int nCount, const int* pIndexes, const COLORREF* pColors) {
  for (int i = 0; i < nCount; ++i)
    if (pIndexes[i] >= 0 && pIndexes[i] < kTKPaintManagerColorCount) m_colors[pIndexes[i]].SetStandardValue(pColors[i]);
}

void CTKPaintManager::DrawCheckMarkLines(CDC* pDC, CRect rc, COLORREF clr, BOOL bRightToLeft) {
  // The mark is laid out in a 20-pixel box around the centre of rc, so it keeps its size whatever
  // rc measures. With the centre at 20,20 the first stroke runs 16,19 to 18,21 to 23,16, or
  // mirrored 16,17 to 20,21 to 23,18; the second repeats it one pixel lower.
  const int x0 = rc.CenterPoint().x - 10;
  const int y0 = rc.CenterPoint().y - 10;
  // Two strokes a pixel apart; mirrored, the short arm is on the right.
  const int nElbowX = bRightToLeft ? 10 : 8;
  const int nStartY = bRightToLeft ? 7 : 9;
  const int nEndY = bRightToLeft ? 8 : 6;
  CTKPenDC pen(pDC->GetSafeHdc(), clr);
  for (int nRow = 0; nRow < 2; ++nRow) {
    const POINT pts[3] = {{x0 + 6, y0 + nStartY + nRow}, {x0 + nElbowX, y0 + 11 + nRow}, {x0 + 13, y0 + nEndY + nRow}};
    pDC->Polyline(pts, 3);
  }
}

namespace {

// Composited text, as glass needs it: the text colour given, the rest of
// the options left to the style. The glow's size as the style reads it.
constexpr DWORD kGlassTextFlags = DTT_TEXTCOLOR | DTT_COMPOSITED;
constexpr int kGlassGlowSize = 64;

}  // namespace

// The caller selects the font and text colour into pDC beforehand; the buffered path reads both
// from there. That path returns as soon as its buffer has been put on the DC. Without bGlow, an
// active theme or a usable buffer, control falls through to the plain DrawText at the end.
void CTKPaintManager::DrawTextWithGlow(CDC* pDC, const CString& strText, CRect rc, UINT nFormat, BOOL bGlow) {
  if (bGlow) {
    CTKWinThemeWrapper theme;
    theme.OpenThemeData(nullptr, u"GLOBALS");
    if (theme.IsAppThemed()) {
      const HDC hDC = pDC->GetSafeHdc();
      HDC hPaintDC = nullptr;
      HPAINTBUFFER hBuffer = theme.BeginBufferedPaint(hDC, &rc, BPBF_TOPDOWNDIB, nullptr, &hPaintDC);
      // Without a buffer the text is still drawn, plainly.
      if (hBuffer && hPaintDC) {
        // The buffer starts undefined: it takes the pixels the text goes on.
        ::BitBlt(hPaintDC, rc.left, rc.top, rc.Width(), rc.Height(), hDC, rc.left, rc.top, SRCCOPY);
        // The buffer's DC does not inherit the target's font, so the text would come out in a
        // default one without this. The old font goes back in before EndBufferedPaint, which
        // releases that DC.
        const HGDIOBJ hOldFont = ::SelectObject(hPaintDC, ::GetCurrentObject(hDC, OBJ_FONT));
        DTTOPTS options{};
        options.dwSize = sizeof(DTTOPTS);
        options.dwFlags = kGlassTextFlags;
        options.crText = ::GetTextColor(hDC);
        options.iGlowSize = kGlassGlowSize;
        theme.DrawThemeTextEx(hPaintDC, 0, 0, strText, strText.GetLength(), nFormat, &rc, &options);
        ::SelectObject(hPaintDC, hOldFont);
        theme.EndBufferedPaint(hBuffer, TRUE);
        return;
      }
      // A buffer that came without a DC must still be ended; FALSE drops it without copying its
      // undefined pixels to the target.
      if (hBuffer) theme.EndBufferedPaint(hBuffer, FALSE);
    }
  }
  pDC->DrawText(strText, &rc, nFormat);
}

CSize CTKPaintManager::GetControlIconSize(CTKControl* pControl) {
  CTKCommandBar* pBar = pControl->GetParent();
  // Large icons are used just for an icon above its caption on a bar that is not a popup. In
  // popups, and for a control without a parent bar, the control's own icon size holds.
  if (pBar && pBar->GetType() != TKBarType::Popup && pControl->GetStyle() == TKButtonStyle::IconAboveCaption)
    return pBar->GetLargeIconSize(FALSE);
  return pControl->GetIconSize();
}

CSize CTKPaintManager::ScaleIconSize(CTKImageManagerIcon* pIcon, int nWidth, int nHeight) {
  if (!pIcon || pIcon->GetWidth() <= 0 || pIcon->GetHeight() <= 0) return CSize(nWidth, nHeight);
  // The icon is fitted to the width first, and to the height only if it would then be more than
  // one pixel too tall. For a 16 by 16 box, a 32 by 16 icon gives 16 by 8 and a 16 by 32 one gives
  // 8 by 16, while a 16 by 17 icon stays 16 by 17. The check above also keeps zero sizes out of
  // the divisions.
  const int nScaledHeight = pIcon->GetHeight() * nWidth / pIcon->GetWidth();
  if (nScaledHeight > nHeight + 1) return CSize(pIcon->GetWidth() * nHeight / pIcon->GetHeight(), nHeight);
  return CSize(nWidth, nScaledHeight);
}

// A control's own width or height replaces the measured one only when positive. With a fixed width
// of 60, a control measured at 23 by 40 becomes 60 by 40 on a horizontal bar and 23 by 60 on a
// vertical one.
CSize CTKPaintManager::ApplyFixedControlSize(CTKControl* pControl, int nWidth, int nHeight, BOOL bVertical) {
  CSize sz(nWidth, nHeight);
  // A vertical bar's control runs down it: its width is the bar's height.
  if (pControl->GetWidth() > 0) (bVertical ? sz.cy : sz.cx) = pControl->GetWidth();
  if (pControl->GetHeight() > 0) (bVertical ? sz.cx : sz.cy) = pControl->GetHeight();
  return sz;
}

// The outputs must be strings other than strCaption, because they are written while the caption is
// still being read. The blank at the split goes to neither part. With no usable blank, strFirst
// keeps the whole caption and strSecond is empty.
void CTKPaintManager::SplitCaption(const CString& strCaption, CString& strFirst, CString& strSecond) {
  strFirst = strCaption;
  strSecond.Empty();
  // Every blank from the second character to the one before last is a
  // candidate, nearest to the middle first (the left one of a tie first);
  // short captions such as "a bc" split too.
  const int nLength = strCaption.GetLength();
  const int n = nLength / 2;
  const auto inRange = [nLength](int i) { return i >= 1 && i <= nLength - 2; };
  // The search widens by one on both sides and goes on while either side is in range. "Save All
  // Files" has 14 characters, so it tries 7, then finds the blank at 8 and gives "Save All" and
  // "Files". In "a bc" it tries 2, then finds the blank at 1.
  for (int k = 0; inRange(n - k) || inRange(n + k + 1); ++k) {
    for (const int i : {n - k, n + k + 1}) {
      if (inRange(i) && strCaption[i] == u' ') {
        strFirst = strCaption.Left(i);
        strSecond = strCaption.Mid(i + 1);
        return;
      }
    }
  }
}

void CTKPaintManager::SetFontHeight(int nFontHeight, BOOL bRefreshMetrics) {
  m_nFontHeight = nFontHeight;
  // With bRefreshMetrics FALSE only the number is stored, and metrics derived from it stay as they
  // were until RefreshMetrics runs; a caller changing several settings can refresh once at the
  // end.
  if (bRefreshMetrics) RefreshMetrics();
}

BOOL CTKPaintManager::FontExists(const CString& strFaceName) { return CTKDrawHelpers::FontExists(strFaceName); }

namespace {

// The rectangle through a 32-bit top-down bitmap: copied in, changed by
// pixel, copied back.
template <class Change>
void ThroughBitmap(CDC* pDC, CRect rc, bool bCopyIn, Change change) {
  if (rc.IsRectEmpty()) return;
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = rc.Width();
  // A negative height puts the top row first in memory. Rows of 32-bit pixels need no padding, so
  // the pixels form one unbroken run that a single loop over width times height can visit.
  bmi.bmiHeader.biHeight = -rc.Height();
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* pBits = nullptr;
  HBITMAP hBitmap = ::CreateDIBSection(pDC->GetSafeHdc(), &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
  if (!hBitmap || !pBits) return;
  HDC hMemDC = ::CreateCompatibleDC(pDC->GetSafeHdc());
  HGDIOBJ hOld = ::SelectObject(hMemDC, hBitmap);
  // GDI may queue this copy, so the flush after it must come before the bits are touched directly.
  // When bCopyIn is false the pixels handed to the callback are not the target's, and the callback
  // must ignore them.
  if (bCopyIn) ::BitBlt(hMemDC, 0, 0, rc.Width(), rc.Height(), pDC->GetSafeHdc(), rc.left, rc.top, SRCCOPY);
  ::GdiFlush();
  auto* pPixels = static_cast<DWORD*>(pBits);
  for (int i = 0; i < rc.Width() * rc.Height(); ++i) pPixels[i] = change(pPixels[i]);
  ::BitBlt(pDC->GetSafeHdc(), rc.left, rc.top, rc.Width(), rc.Height(), hMemDC, 0, 0, SRCCOPY);
  ::SelectObject(hMemDC, hOld);
  ::DeleteDC(hMemDC);
  ::DeleteObject(hBitmap);
}

}  // namespace

// Many GDI calls leave the alpha byte at zero, which a composited surface shows as see-through.
// Setting it to 255 makes the rectangle solid and leaves its colours as they are, so this belongs
// after the drawing it is to cover.
void CTKPaintManager::MakeRectOpaque(CDC* pDC, CRect rc) {
  ThroughBitmap(pDC, rc, true, [](DWORD px) { return px | 0xFF000000u; });
}

void CTKPaintManager::FillRectOpaque(CDC* pDC, CRect rc, COLORREF clr) {
  // COLORREF is red-low; a DIB pixel is blue-low.
  const DWORD px = 0xFF000000u | (GetRValue(clr) << 16) | (GetGValue(clr) << 8) | GetBValue(clr);
  // No copy in is needed, as each pixel is replaced whatever it held. RGB(0x10, 0x20, 0x30),
  // stored as 0x00302010 in a COLORREF, is written as 0xFF102030.
  ThroughBitmap(pDC, rc, false, [px](DWORD) { return px; });
}

// All four bytes of a pixel are mixed alike, alpha included, and the three buffers must share one
// size and row order. nAlpha runs from 0 for the back picture to 255 for the front: at 127, a
// front byte of 200 over a back byte of 100 gives 38200 / 256 = 149. In that range the result is
// at most 254, so the cast cannot overflow. Negative sizes count as zero and write nothing.
void CTKPaintManager::BlendPixels(unsigned char* pDest, const unsigned char* pBack, int nWidth, int nHeight,
                                  const unsigned char* pFore, int nAlpha) {
  const int nBytes = std::max(0, nWidth) * std::max(0, nHeight) * 4;
  for (int i = 0; i < nBytes; ++i) pDest[i] = static_cast<unsigned char>((pFore[i] * nAlpha + pBack[i] * (255 - nAlpha)) / 256);
}

TKColorScheme CTKPaintManager::GetCurrentColorScheme() {
  CTKColorManager* pColors = GetColorManager();
  // The stored number is either one of the two following choices or a fixed scheme. Only the
  // automatic choice gives None when Luna colours are disabled; the detected one does not ask. A
  // number that names no scheme also ends as None.
  if (m_nCurrentColorScheme == kSchemeAutomatic)
    return pColors->IsLunaColorsDisabled() ? TKColorScheme::None : pColors->GetCurrentTheme();
  if (m_nCurrentColorScheme == kSchemeDetected) return pColors->GetDetectedTheme();
  return TKColorSchemeFromNumber(m_nCurrentColorScheme).value_or(TKColorScheme::None);
}

// ---- what a look may leave to the base ----

void CTKPaintManager::DrawSplitButtonFrame(CDC* pDC, CTKControl* pControl, CRect rc) {
  // Without a look's own two parts: one state background over both.
  CTKCommandBar* pBar = pControl->GetParent();
  DrawRectangle(pDC, rc, GetControlStates(pControl), pBar ? pBar->GetType() : TKBarType::Normal,
                pBar ? pBar->GetPosition() : TKBarPosition::None);
}

void CTKPaintManager::DrawListBoxControl(CDC*, CTKControl*, CRect, BOOL, BOOL, CTKCommandBars*) {}

void CTKPaintManager::FillCommandBarEntry(CDC* pDC, CTKCommandBar* pBar) {
  if (!pBar->GetSafeHwnd()) return;
  CRect rc;
  pBar->GetClientRect(&rc);
  pDC->FillSolidRect(rc, GetColor(tksyscolor::kFace));
}

COLORREF CTKPaintManager::GetRectangleTextColor(const TKControlStates& states, TKBarType, TKBarPosition) {
  return GetColor(states.nEnabled ? tksyscolor::kButtonText : tksyscolor::kGrayText);
}

// Draws nothing in the base, so the split frame, status-bar faces and switches that call it get a
// state background only from a look that supplies one.
void CTKPaintManager::DrawRectangle(CDC*, CRect, const TKControlStates&, TKBarType, TKBarPosition) {}

CSize CTKPaintManager::DrawCommandBarSeparator(CDC*, CTKCommandBar*, CTKControl*, BOOL) { return CSize(0, 0); }

void CTKPaintManager::AdjustExcludeRect(CRect&, CTKControl*, BOOL) {}


int CTKPaintManager::DrawStatusBarButtonFace(CDC* pDC, CRect rc, CTKStatusBarPane* pPane) {
  CTKStatusBar* pBar = pPane->GetStatusBar();
  const BOOL bHot = pBar && pBar->GetHotPane() == pPane;
  const BOOL bPopout = pPane->HasPopoutBorder();
  if (!bHot && !pPane->IsPressed() && !bPopout) return 0;
  TKControlStates states;
  states.nSelected = bHot;
  states.nPressed = pPane->IsPressed();
  // A popout border is passed on as the checked state, which keeps a face on the pane even when it
  // is neither hot nor pressed. DrawStatusBarPaneEntry calls this before its icon and text, so the
  // face lies beneath them.
  states.nChecked = bPopout;
  DrawRectangle(pDC, rc, states, TKBarType::Normal, TKBarPosition::Bottom);
  return 0;
}

int CTKPaintManager::DrawStatusBarSwitchPane(CDC* pDC, CRect rc, CTKStatusBarPane* pPane) {
  auto* pSwitchPane = dynamic_cast<CTKStatusBarSwitchPane*>(pPane);
  if (!pSwitchPane) return 0;
  const int nCount = pSwitchPane->GetSwitchCount();
  // A null DC asks for measuring: each switch is given its width and the total is returned, 54 for
  // three switches. Drawing relies on the widths stored in the switches, so measuring comes first;
  // from a left edge of 100 those three start at 100, 118 and 136.
  if (!pDC) {
    for (int i = 0; i < nCount; ++i) pSwitchPane->GetSwitch(i)->nWidth = kSwitchWidth;
    return nCount * kSwitchWidth;
  }
  CTKStatusBar* pBar = pPane->GetStatusBar();
  CTKImageManager* pImages = pBar ? pBar->GetImageManager() : nullptr;
  int x = rc.left;
  for (int i = 0; i < nCount; ++i) {
    const CTKStatusBarSwitchPane::SWITCH* pSwitch = pSwitchPane->GetSwitch(i);
    const CRect rcSwitch(x, rc.top, x + pSwitch->nWidth, rc.bottom);
    TKControlStates states;
    states.nSelected = pSwitch->bHot;
    states.nPressed = pSwitch->bPressed;
    states.nEnabled = pPane->IsEnabled() && pSwitch->bEnabled;
    states.nChecked = pSwitch->bChecked;
    DrawRectangle(pDC, rcSwitch, states, TKBarType::Normal, TKBarPosition::Top);
    // Without an image manager or an icon for its id, a switch still gets its state background and
    // takes up its width. The disabled image wins over the checked one.
    if (CTKImageManagerIcon* pIcon = pImages ? pImages->LookupIcon(pSwitch->nID, 0) : nullptr) {
      const CSize sz(pIcon->GetWidth(), pIcon->GetHeight());
      const CPoint pt(rcSwitch.CenterPoint().x - sz.cx / 2, rcSwitch.CenterPoint().y - sz.cy / 2);
      pIcon->Draw(pDC, pt,
                  !states.nEnabled  ? pIcon->GetDisabledImage()
                  : states.nChecked ? pIcon->GetCheckedImage()
                                    : pIcon->GetNormalImage(),
                  sz);
    }
    x += pSwitch->nWidth;
  }
  return 0;
}

void CTKPaintManager::DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CTKStatusBarPane* pPane, BOOL bGripperPane) {
  CTKBarPaintManager::DrawStatusBarPaneBorder(pDC, rc, pPane, bGripperPane);
}

void CTKPaintManager::DrawStatusBarPaneSeparator(CDC* pDC, CRect rc, CTKStatusBarPane* pPane) {
  CTKBarPaintManager::DrawStatusBarPaneSeparator(pDC, rc, pPane);
}


void CTKPaintManager::FillDockBar(CDC* pDC, CTKDockBar* pBar) { CTKBarPaintManager::FillDockBar(pDC, pBar); }



void CTKPaintManager::FillStatusBar(CDC* pDC, CTKStatusBar* pBar) { CTKBarPaintManager::FillStatusBar(pDC, pBar); }

CSize CTKPaintManager::DrawTearOffGripper(CDC* pDC, CRect rc, BOOL bSelected, BOOL bDraw) {
  return CTKBarPaintManager::DrawTearOffGripper(pDC, rc, bSelected, bDraw);
}

void CTKPaintManager::DrawPopupResizeGripper(CDC* pDC, CRect rc, int nResizeMode) {
  CTKBarPaintManager::DrawResizeGripper(pDC, rc, nResizeMode);
}

void CTKPaintManager::DrawResizeGripper(CDC* pDC, CRect rc, int nResizeMode) {
  DrawPopupResizeGripper(pDC, rc, nResizeMode);
}

void CTKPaintManager::DrawImage(CDC* pDC, CPoint pt, CSize sz, CTKImageManagerIcon* pIcon, const TKControlStates&,
                                BOOL) {
  if (pIcon) pIcon->DrawNormal(pDC, pt, sz);
}

CSize CTKPaintManager::DrawFloatingBarGripper(CDC*, CTKCommandBar*, BOOL) { return CSize(0, 0); }

void CTKPaintManager::SetCommandBarRegion(CTKCommandBar*) {}


void CTKPaintManager::FillPopupIconColumn(CDC*, int, int, int, int, BOOL) {}

TKPaintTheme CTKPaintManager::GetBaseTheme() { return TKPaintTheme::Default; }

void CTKPaintManager::DrawCheckMark(CDC* pDC, CRect rc, COLORREF, COLORREF clr) {
  // The strokes follow the DC's direction; a thick mark is drawn twice.
  const BOOL bRightToLeft = (::GetLayout(pDC->GetSafeHdc()) & LAYOUT_RTL) != 0;
  // A mirrored DC flips x as it draws, so a short arm laid out on the right appears on the left of
  // the screen and the tick keeps its usual shape.
  DrawCheckMarkLines(pDC, rc, clr, bRightToLeft);
  // Each mark is already two strokes high; the copy one pixel lower overlaps one of them, so a
  // thick mark is three strokes high rather than four.
  if (m_bThickCheckMark) DrawCheckMarkLines(pDC, rc + CPoint(0, 1), clr, bRightToLeft);
}

void CTKPaintManager::DrawRadioBullet(CDC* pDC, CRect rc, COLORREF, COLORREF clr) {
  const CPoint c = rc.CenterPoint();
  FillCircleAntialiased(pDC, CRect(c.x - 3, c.y - 3, c.x + 3, c.y + 3), clr, clr);
}

void CTKPaintManager::DrawDropDownGlyph(CDC* pDC, CRect rc, COLORREF clr) {
  const CPoint c = rc.CenterPoint();
  const int nHalf = rc.Width() / 2;
  // The arrow grows with the button but never falls below a half-width of 2. A 20-pixel width
  // gives a half of 10 and e = 6, so 12 pixels across and 6 down; widths up to 13 all give 2.
  const int e = nHalf > 5 ? nHalf - 4 : 2;
  const int y = c.y - e / 2;
  DrawTriangle(pDC, CPoint(c.x - e, y), CPoint(c.x + e, y), CPoint(c.x, y + e), clr);
}

void CTKPaintManager::DrawMarlettControl(CDC* pDC, CTKControl* pControl) {
  // Eight points at 96 dpi: the same pixel size at any resolution.
  CFont font;
  // CreatePointFont takes tenths of a point and scales them by the DC's resolution, so the request
  // is scaled the other way first: 80 at 96 dpi, 40 at 192 dpi. The font is declared before fontDC
  // so that it is destroyed after it, once it is no longer in use.
  font.CreatePointFont(::MulDiv(80, 96, pDC->GetDeviceCaps(LOGPIXELSX)), u"Marlett", pDC);
  CTKFontDC fontDC(pDC, &font);
  DrawControlEntry(pDC, pControl);
  pDC->SetTextColor(GetControlTextColor(pControl));
  CRect rc = pControl->GetRect();
  pDC->DrawText(pControl->GetParameter(), &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}



void CTKPaintManager::OnReserved(void*) {}


CTKSliderPaintManager* CTKPaintManager::GetSliderPaintManager() { return m_pSliderPaintManager; }


namespace {

// The static is made on first use, so a package may register its factory during start-up in any
// order. Until then its function pointers are null, and the ribbon calls below give null or FALSE.
CTKPaintManager::RibbonPartFactory& RibbonFactory() {
  static CTKPaintManager::RibbonPartFactory factory;
  return factory;
}

}  // namespace

// The factory is shared by all paint managers. Replacing it does not touch ribbon parts that have
// already been created.
void CTKPaintManager::SetRibbonPartFactory(const RibbonPartFactory& factory) { RibbonFactory() = factory; }

// Looks without a package draw the ribbon in the system colours.
CCmdTarget* CTKPaintManager::GetRibbonPaintManager() { return GetRibbonPart(TRUE); }

CCmdTarget* CTKPaintManager::GetRibbonPart(BOOL bSystemColors) {
  // While a part is held it is returned as it is, so bSystemColors counts only for the call that
  // creates it. If no creator is registered the result is null, and a later call tries again.
  if (m_pRibbonPaintManager) return m_pRibbonPaintManager.Get();
  const RibbonPartFactory& factory = RibbonFactory();
  auto pfnCreate = bSystemColors && factory.pfnCreateSystem ? factory.pfnCreateSystem : factory.pfnCreate;
  // The factory hands over the part's first reference.
  if (pfnCreate) m_pRibbonPaintManager = CTKRefPtr<CCmdTarget>::Adopt(pfnCreate(this));
  return m_pRibbonPaintManager.Get();
}

BOOL CTKPaintManager::IsGroupedRibbonControl(const CTKControl* pControl) {
  return pControl && pControl->GetRibbonGroup() && RibbonFactory().pfnIsGroupedControl &&
         RibbonFactory().pfnIsGroupedControl(pControl);
}

BOOL CTKPaintManager::IsQuickAccessControl(const CTKControl* pControl) {
  return pControl && RibbonFactory().pfnIsQuickAccessControl && RibbonFactory().pfnIsQuickAccessControl(pControl);
}

BOOL CTKPaintManager::DrawRibbonGroupControl(CDC* pDC, CTKControl* pControl) {
  auto pfnDraw = RibbonFactory().pfnDrawGroupedControl;
  // These checks come before GetRibbonPaintManager so that a control with no ribbon group, or a
  // missing draw function, does not cause a part to be created.
  if (!pDC || !pControl || !pControl->GetRibbonGroup() || !pfnDraw) return FALSE;
  CCmdTarget* pPart = GetRibbonPaintManager();
  return pPart && pfnDraw(pPart, pDC, pControl);
}

void CTKPaintManager::RefreshRibbonPart() {
  // Only a part that already exists is refreshed; none is created for the purpose.
  if (m_pRibbonPaintManager && RibbonFactory().pfnRefresh) RibbonFactory().pfnRefresh(m_pRibbonPaintManager.Get());
}

void CTKPaintManager::FillWorkspace(CDC* pDC, CRect rc) { pDC->FillSolidRect(rc, GetColor(tksyscolor::kAppWorkspace)); }

void CTKPaintManager::DrawKeyboardTip(CDC* pDC, CTKCommandBarKeyboardTip* pTip, BOOL bShapeOnly) {
  CTKBarPaintManager::DrawKeyboardTip(pDC, pTip, bShapeOnly);
}

BOOL CTKPaintManager::IsFlatToolBar(CTKCommandBar* pBar) {
  // The condition covers the null check as well, so a null bar is answered as a toolbar.
  return pBar && pBar->GetType() == TKBarType::MenuBar ? m_bFlatMenuBar : m_bFlatToolBar;
}

CSize CTKPaintManager::GetButtonSize(CTKCommandBar* pBar) {
  const CSize szIcon = pBar ? pBar->GetIconSize() : GetIconSize(FALSE);
  // The 4 is added after the larger width is chosen, the 6 before the heights are compared. With a
  // control height of 22, a 16-pixel icon gives 26 by 22 and a 32-pixel one 36 by 38.
  return CSize(std::max(m_nControlHeight, static_cast<int>(szIcon.cx)) + 4,
               std::max(m_nControlHeight, static_cast<int>(szIcon.cy) + 6));
}

int CTKPaintManager::DrawControlText(CDC* pDC, const CString& strText, CRect rc, UINT nFormat, BOOL bDraw,
                                     BOOL bSelected, BOOL bEnabled) {
  // Measuring replaces the caller's format instead of adding to it, so DrawText only calculates.
  // rc is a local copy, so the caller gets just the return value.
  if (!bDraw) nFormat = DT_CALCRECT;
  nFormat |= DT_SINGLELINE | DT_VCENTER;
  // A disabled caption stands out of the face: a highlight copy first.
  if (bDraw && !bEnabled && !bSelected && m_bEmbossedDisabledText) {
    // The highlight copy goes one pixel right and down and must come before the caption, which
    // then covers it. The old colour is put back because the caption itself is drawn in the colour
    // the caller set.
    const COLORREF clrOld = pDC->SetTextColor(GetColor(tksyscolor::kHilight));
    CRect rcShadow(rc);
    rcShadow.OffsetRect(1, 1);
    pDC->DrawText(strText, &rcShadow, nFormat);
    pDC->SetTextColor(clrOld);
  }
  return pDC->DrawText(strText, &rc, nFormat);
}
