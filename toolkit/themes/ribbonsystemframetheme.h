// The skinned frame of looks without a theme package: the borders of the
// image-drawn frame in four columns of the look's caption colours, a caption
// band in the caption colour with the small icon, the title and the caption
// buttons drawn as glyphs, hot and pressed button faces, and no status-bar
// or corner images. Every colour is an index into the look's colour table
// (the table at the top of ribbonsystemframetheme.cpp), so a look changes
// them as data.
#pragma once

#include "toolkit/themes/framepaintmanager.h"

class CTKRibbonSystemFrameTheme : public CTKFramePaintManager {
 public:
  explicit CTKRibbonSystemFrameTheme(CTKPaintManager* pPaintManager);
  ~CTKRibbonSystemFrameTheme() override = default;

  void DrawFrame(CDC* pDC, CTKCommandBarsFrameHook* pHook) override;
  void DrawFrameCaptionButton(CDC* pDC, CRect rc, int nId, BOOL bHot, BOOL bPressed, BOOL bActive) override;
  void RefreshMetrics() override;

  // The caption band and a caption button's hot and pressed faces.
  COLORREF m_clrCaptionActive = 0;
  COLORREF m_clrCaptionInactive = 0;
  COLORREF m_clrButtonHot = 0;
  COLORREF m_clrButtonPressed = 0;
};
