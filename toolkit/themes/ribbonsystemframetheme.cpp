#include "toolkit/themes/ribbonsystemframetheme.h"

#include <algorithm>

#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/themes/paintmanager.h"

namespace {

// The look's colour indexes the plain frame uses.
struct FrameColors {
  int border[4];
  int caption;
  int captionText;
};
constexpr FrameColors kActive = {
    {COLOR_ACTIVECAPTION, COLOR_GRADIENTACTIVECAPTION, COLOR_GRADIENTACTIVECAPTION, COLOR_GRADIENTACTIVECAPTION},
    COLOR_ACTIVECAPTION,
    COLOR_CAPTIONTEXT};
constexpr FrameColors kInactive = {
    {COLOR_INACTIVECAPTION, COLOR_GRADIENTINACTIVECAPTION, COLOR_GRADIENTINACTIVECAPTION,
     COLOR_GRADIENTINACTIVECAPTION},
    COLOR_INACTIVECAPTION,
    COLOR_INACTIVECAPTIONTEXT};
constexpr int kButtonHotColor = COLOR_3DHIGHLIGHT;
constexpr int kButtonPressedColor = COLOR_3DSHADOW;

}  // namespace

CTKRibbonSystemFrameTheme::CTKRibbonSystemFrameTheme(CTKPaintManager* pPaintManager)
    : CTKFramePaintManager(pPaintManager) {}

void CTKRibbonSystemFrameTheme::RefreshMetrics() {
  CTKFramePaintManager::RefreshMetrics();
  for (int i = 0; i < 4; ++i) {
    m_clrFrameBorderActive[i] = m_pPaintManager->GetColor(kActive.border[i]);
    m_clrFrameBorderInactive[i] = m_pPaintManager->GetColor(kInactive.border[i]);
  }
  m_clrCaptionActive = m_pPaintManager->GetColor(kActive.caption);
  m_clrCaptionInactive = m_pPaintManager->GetColor(kInactive.caption);
  m_clrCaptionTextActive = m_pPaintManager->GetColor(kActive.captionText);
  m_clrCaptionTextInactive = m_pPaintManager->GetColor(kInactive.captionText);
  m_clrCaptionTextActiveTitle = m_pPaintManager->GetColor(kActive.captionText);
  m_clrButtonHot = m_pPaintManager->GetColor(kButtonHotColor);
  m_clrButtonPressed = m_pPaintManager->GetColor(kButtonPressedColor);
  m_nFlatFrame = 0;
}

void CTKRibbonSystemFrameTheme::DrawFrame(CDC* pDC, CTKCommandBarsFrameHook* pHook) {
  if (!pDC || !pHook || !::IsWindow(pHook->GetSite())) return;
  const FrameMetrics m = MeasureFrame(pHook);
  DrawBorders(pDC, pHook, m, FALSE);
  if (!pHook->IsCaptionVisible()) {
    pHook->DrawRibbonFrameBorder(pDC);
    return;
  }
  const COLORREF* clr = m.bActive ? m_clrFrameBorderActive : m_clrFrameBorderInactive;
  CTKBufferDC dc(pDC->GetSafeHdc(), CRect(0, 0, m.w, m.c));
  Fill(&dc, 0, 0, m.w, m.c, m.bActive ? m_clrCaptionActive : m_clrCaptionInactive);
  // The outer line along the top and down both sides.
  Fill(&dc, 0, 0, m.w, 1, clr[0]);
  Fill(&dc, 0, 0, 1, m.c, clr[0]);
  Fill(&dc, m.w - 1, 0, m.w, m.c, clr[0]);
  DrawCaptionContents(&dc, pHook, m);
}

void CTKRibbonSystemFrameTheme::DrawFrameCaptionButton(CDC* pDC, CRect rc, int nId, BOOL bHot, BOOL bPressed,
                                                       BOOL bActive) {
  if (bHot || bPressed) {
    CRect rcFace = rc;
    rcFace.DeflateRect(1, 1);
    pDC->FillSolidRect(&rcFace, bHot && bPressed ? m_clrButtonPressed : m_clrButtonHot);
    pDC->Draw3dRect(&rcFace, m_clrCaptionTextActive, m_clrCaptionTextActive);
  }
  const COLORREF clrGlyph = bActive ? m_clrCaptionTextActive : m_clrCaptionTextInactive;
  const int g = rc.Width() > 20 ? 11 : 9;
  const int x = rc.left + (rc.Width() - g) / 2;
  const int y = rc.top + (rc.Height() - g) / 2;
  switch (nId) {
    case SC_CLOSE:
      for (int i = 0; i < g; ++i) {
        Fill(pDC, x + i, y + i, x + std::min(i + 2, g), y + i + 1, clrGlyph);
        Fill(pDC, x + g - std::min(i + 2, g), y + i, x + g - i, y + i + 1, clrGlyph);
      }
      break;
    case SC_MINIMIZE:
      Fill(pDC, x, y + g - 3, x + g - 2, y + g, clrGlyph);
      break;
    case SC_MAXIMIZE:
      pDC->Draw3dRect(x, y, g, g, clrGlyph, clrGlyph);
      Fill(pDC, x, y, x + g, y + 2, clrGlyph);
      break;
    default: {
      // Restore: a window in front of another.
      const int d = g / 3;
      pDC->Draw3dRect(x + d, y, g - d, g - d, clrGlyph, clrGlyph);
      Fill(pDC, x + d, y, x + g, y + 2, clrGlyph);
      Fill(pDC, x, y + d, x + g - d, y + g, bActive ? m_clrCaptionActive : m_clrCaptionInactive);
      pDC->Draw3dRect(x, y + d, g - d, g - d, clrGlyph, clrGlyph);
      Fill(pDC, x, y + d, x + g - d, y + d + 2, clrGlyph);
      break;
    }
  }
}

