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
#include "toolkit/themes/gallerypaintmanager.h"
#include "toolkit/themes/paintmanager.h"

namespace {

constexpr int kColorAppWorkspace = 12;
constexpr int kColorBtnFace = 15;
constexpr int kColorBtnText = 18;
constexpr int kColorGrayText = 17;
// The check box's and radio button's mark.
constexpr int kMarkSize = 13;

}  // namespace

// ---- shared helpers ----

void CTKPaintManager::FillRectIndexed(CDC* pDC, CRect rc, int nBorder, int nFill) {
  if (nFill != kTKColorNone) pDC->FillSolidRect(rc, GetColor(nFill));
  if (nBorder != nFill && nBorder != kTKColorNone) {
    const COLORREF clr = GetColor(nBorder);
    pDC->Draw3dRect(rc, clr, clr);
  }
}

void CTKPaintManager::Draw3dRectIndexed(CDC* pDC, CRect rc, int nTopLeft, int nBottomRight) {
  pDC->Draw3dRect(rc, GetColor(nTopLeft), GetColor(nBottomRight));
}

void CTKPaintManager::DrawHorizontalLine(CDC* pDC, int x0, int y, int x1, COLORREF clr) {
  pDC->FillSolidRect(x0, y, x1 - x0, 1, clr);
}

void CTKPaintManager::DrawVerticalLine(CDC* pDC, int x, int y0, int y1, COLORREF clr) {
  pDC->FillSolidRect(x, y0, 1, y1 - y0, clr);
}

void CTKPaintManager::DrawLineIndexed(CDC* pDC, int x0, int y0, int x1, int y1, int nIndex) {
  if (nIndex == kTKColorNone) return;
  const COLORREF clr = GetColor(nIndex);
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

void CTKPaintManager::DrawLine(CDC* pDC, int x0, int y0, int x1, int y1) {
  pDC->MoveTo(x0, y0);
  pDC->LineTo(x1, y1);
}

void CTKPaintManager::GradientFillClipped(CDC* pDC, CRect rc, COLORREF clrFrom, COLORREF clrTo, BOOL bHorizontal,
                                          CRect rcClip) {
  GetDrawHelpers()->GradientFillClipped(pDC, rc, clrFrom, clrTo, bHorizontal, rcClip);
}

void CTKPaintManager::SetColorTableEntries(int nCount, const int* pIndexes, const COLORREF* pColors) {
  for (int i = 0; i < nCount; ++i)
    if (pIndexes[i] >= 0 && pIndexes[i] < kTKPaintManagerColorCount) m_colors[pIndexes[i]].SetStandardValue(pColors[i]);
}

void CTKPaintManager::DrawCheckMarkLines(CDC* pDC, CRect rc, COLORREF clr, BOOL bRightToLeft) {
  (void)pDC, (void)rc, (void)clr, (void)bRightToLeft;
}

void CTKPaintManager::DrawTextWithGlow(CDC* pDC, const CString& strText, CRect rc, UINT nFormat, BOOL) {
  pDC->DrawText(strText, &rc, nFormat);
}

CSize CTKPaintManager::GetControlIconSize(CTKControl* pControl) { return pControl->GetIconSize(); }

CSize CTKPaintManager::ScaleIconSize(CTKImageManagerIcon*, int nWidth, int nHeight) { return CSize(nWidth, nHeight); }

CSize CTKPaintManager::ApplyFixedControlSize(CTKControl* pControl, int nWidth, int nHeight, BOOL bVertical) {
  CSize sz(nWidth, nHeight);
  const int nFixedWidth = bVertical ? pControl->GetHeight() : pControl->GetWidth();
  const int nFixedHeight = bVertical ? pControl->GetWidth() : pControl->GetHeight();
  if (nFixedWidth > 0) (bVertical ? sz.cy : sz.cx) = nFixedWidth;
  if (nFixedHeight > 0) (bVertical ? sz.cx : sz.cy) = nFixedHeight;
  return sz;
}

void CTKPaintManager::SplitCaption(const CString& strCaption, CString& strFirst, CString& strSecond) {
  strFirst = strCaption;
  strSecond.Empty();
}

CSize CTKPaintManager::DrawControlCaptionTwoLines(CDC* pDC, CTKControl* pControl, CRect rc, BOOL bDraw,
                                                  BOOL bVertical, BOOL bDropDownArrow) {
  return DrawControlCaption(pDC, pControl, rc, bDraw, bVertical, TRUE, bDropDownArrow);
}

void CTKPaintManager::SetFontHeight(int nFontHeight) {
  m_nFontHeight = nFontHeight;
  RefreshMetrics();
}

BOOL CTKPaintManager::FontExists(const CString& strFaceName) { return CTKDrawHelpers::FontExists(strFaceName); }

void CTKPaintManager::MakeRectOpaque(CDC*, CRect) {}

void CTKPaintManager::FillRectOpaque(CDC* pDC, CRect rc, COLORREF clr) { pDC->FillSolidRect(rc, clr); }

void CTKPaintManager::BlendPixels(unsigned char* pDest, const unsigned char* pBack, int nWidth, int nHeight,
                                  const unsigned char* pFore, int nAlpha) {
  const int nBytes = std::max(0, nWidth) * std::max(0, nHeight) * 4;
  for (int i = 0; i < nBytes; ++i) pDest[i] = static_cast<unsigned char>((pFore[i] * nAlpha + pBack[i] * (255 - nAlpha)) / 256);
}

int CTKPaintManager::GetCurrentColorScheme() { return m_nCurrentColorScheme; }

// ---- what a look may leave to the base ----

void CTKPaintManager::DrawSplitButtonFrame(CDC*, CTKControl*, CRect) {}

CSize CTKPaintManager::DrawControlComboBox(CDC*, CTKControlComboBox*, BOOL) { return CSize(0, 0); }

CSize CTKPaintManager::DrawControlEdit(CDC*, CTKControlEdit*, BOOL) { return CSize(0, 0); }

void CTKPaintManager::DrawListBoxControl(CDC*, CTKControl*, CRect, BOOL, BOOL, CTKCommandBars*) {}

void CTKPaintManager::FillCommandBarEntry(CDC* pDC, CTKCommandBar* pBar) {
  if (!pBar->GetSafeHwnd()) return;
  CRect rc;
  pBar->GetClientRect(&rc);
  pDC->FillSolidRect(rc, GetColor(kColorBtnFace));
}

COLORREF CTKPaintManager::GetRectangleTextColor(const TKControlStates& states, TKBarType, TKBarPosition) {
  return GetColor(states.nEnabled ? kColorBtnText : kColorGrayText);
}

void CTKPaintManager::DrawRectangle(CDC*, CRect, const TKControlStates&, TKBarType, TKBarPosition) {}

CSize CTKPaintManager::DrawCommandBarSeparator(CDC*, CTKCommandBar*, CTKControl*, BOOL) { return CSize(0, 0); }

void CTKPaintManager::AdjustExcludeRect(CRect&, CTKControl*, BOOL) {}

void CTKPaintManager::DrawStatusBarPaneEntry(CDC* pDC, CRect rc, CTKStatusBarPane* pPane) {
  CTKBarPaintManager::DrawStatusBarPaneEntry(pDC, rc, pPane);
}

int CTKPaintManager::DrawStatusBarButtonFace(CDC*, CRect, CTKStatusBarPane*) { return 0; }

int CTKPaintManager::DrawStatusBarSwitchPane(CDC*, CRect, CTKStatusBarPane*) { return 0; }

void CTKPaintManager::DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CTKStatusBarPane* pPane, BOOL bGripperPane) {
  CTKBarPaintManager::DrawStatusBarPaneBorder(pDC, rc, pPane, bGripperPane);
}

void CTKPaintManager::DrawStatusBarPaneSeparator(CDC* pDC, CRect rc, CTKStatusBarPane* pPane) {
  CTKBarPaintManager::DrawStatusBarPaneSeparator(pDC, rc, pPane);
}

void CTKPaintManager::DrawStatusBarGripper(CDC* pDC, CRect rcClient) {
  CTKBarPaintManager::DrawStatusBarGripper(pDC, rcClient);
}

void CTKPaintManager::FillDockBar(CDC* pDC, CTKDockBar* pBar) { CTKBarPaintManager::FillDockBar(pDC, pBar); }

void CTKPaintManager::FillMessageBar(CDC*, CTKMessageBar*) {}

void CTKPaintManager::DrawMessageBarButton(CDC*, CTKMessageBarButton*) {}

void CTKPaintManager::FillStatusBar(CDC* pDC, CTKStatusBar* pBar) { CTKBarPaintManager::FillStatusBar(pDC, pBar); }

CSize CTKPaintManager::DrawSpecialControl(CDC* pDC, int nKind, CTKControl* pControl, CTKCommandBar* pBar, BOOL bDraw,
                                          void*) {
  return DrawSpecialButton(pDC, nKind, pControl, pBar, bDraw);
}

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

CSize CTKPaintManager::DrawControlCheckBoxMark(CDC*, CRect, BOOL, BOOL, BOOL, BOOL, BOOL) {
  return CSize(kMarkSize, kMarkSize);
}

CSize CTKPaintManager::DrawControlRadioButtonMark(CDC*, CRect, BOOL, BOOL, BOOL, BOOL, BOOL) {
  return CSize(kMarkSize, kMarkSize);
}

void CTKPaintManager::FillPopupIconColumn(CDC*, int, int, int, int, BOOL) {}

int CTKPaintManager::GetBaseTheme() { return TKPaintThemeNumber(TKPaintTheme::Default); }

void CTKPaintManager::DrawCheckMark(CDC* pDC, CRect rc, COLORREF, COLORREF clr) {
  DrawCheckMarkLines(pDC, rc, clr, FALSE);
}

void CTKPaintManager::DrawRadioBullet(CDC* pDC, CRect rc, COLORREF, COLORREF clr) {
  const CPoint c = rc.CenterPoint();
  FillCircleAntialiased(pDC, CRect(c.x - 3, c.y - 3, c.x + 3, c.y + 3), clr, clr);
}

void CTKPaintManager::DrawDropDownGlyph(CDC*, CRect, COLORREF) {}

void CTKPaintManager::DrawMarlettControl(CDC*, CTKControl*) {}

void CTKPaintManager::AnimatePopup(CDC* pDestDC, CDC* pSrcDC, CRect rc, int nKind) {
  CTKBarPaintManager::AnimatePopupBar(pDestDC, pSrcDC, rc, nKind);
}

void CTKPaintManager::AnimatePopupBar(CDC* pDestDC, CDC* pBufferDC, CRect rc, int nKind) {
  AnimatePopup(pDestDC, pBufferDC, rc, nKind);
}

void CTKPaintManager::AnimateExpanding(CTKCommandBar* pBar, CDC* pWindowDC, CDC* pBufferDC, BOOL bDownwards) {
  CTKBarPaintManager::AnimateExpanding(pBar, pWindowDC, pBufferDC, bDownwards);
}

void CTKPaintManager::OnReserved(void*) {}

CTKControlGalleryPaintManager* CTKPaintManager::GetGalleryPaintManager() { return m_pGalleryPaintManager; }

CTKSliderPaintManager* CTKPaintManager::GetSliderPaintManager() { return m_pSliderPaintManager; }

CTKFramePaintManager* CTKPaintManager::GetFramePaintManager() { return m_pFramePaintManager; }

CCmdTarget* CTKPaintManager::GetRibbonPaintManager() { return m_pRibbonPaintManager; }

void CTKPaintManager::FillWorkspace(CDC* pDC, CRect rc) { pDC->FillSolidRect(rc, GetColor(kColorAppWorkspace)); }

void CTKPaintManager::DrawKeyboardTip(CDC* pDC, CTKCommandBarKeyboardTip* pTip, BOOL bShapeOnly) {
  CTKBarPaintManager::DrawKeyboardTip(pDC, pTip, bShapeOnly);
}

BOOL CTKPaintManager::IsFlatToolBar(CTKCommandBar* pBar) {
  return pBar && pBar->GetType() == TKBarType::MenuBar ? m_bFlatMenuBar : m_bFlatToolBar;
}

CSize CTKPaintManager::GetButtonSize(CTKCommandBar* pBar) {
  const CSize szIcon = pBar ? pBar->GetIconSize() : GetIconSize(FALSE);
  return CSize(std::max(m_nControlHeight, static_cast<int>(szIcon.cx)) + 4,
               std::max(m_nControlHeight, static_cast<int>(szIcon.cy) + 6));
}

int CTKPaintManager::DrawControlText(CDC* pDC, const CString& strText, CRect rc, UINT nFormat, BOOL bDraw, BOOL,
                                     BOOL) {
  if (!bDraw) nFormat |= DT_CALCRECT;
  return pDC->DrawText(strText, &rc, nFormat);
}
