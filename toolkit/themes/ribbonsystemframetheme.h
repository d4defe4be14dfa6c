// The skinned frame of looks without a theme package: the borders of the
// image-drawn frame in the system's caption colours, and a caption band and
// caption buttons drawn from markup templates in the system colours (a
// gradient band with a rounded outline, light or dark button faces, line
// glyphs). No status-bar or corner images. The templates are parsed by the
// painter's own markup context at each draw, so they always show the
// current system colours.
#pragma once

#include "toolkit/themes/framepaintmanager.h"

class CTKMarkupContext;

class CTKRibbonSystemFrameTheme : public CTKFramePaintManager {
 public:
  explicit CTKRibbonSystemFrameTheme(CTKPaintManager* pPaintManager);
  ~CTKRibbonSystemFrameTheme() override;

  void DrawFrame(CDC* pDC, CTKCommandBarsFrameHook* pHook) override;
  void DrawFrameCaptionButton(CDC* pDC, CRect rc, int nId, BOOL bHot, BOOL bPressed, BOOL bActive) override;
  void RefreshMetrics() override;

  // The markup the frame draws: the caption band, a caption button's face
  // (null for none) and its glyph of a size (null for none).
  static LPCWSTR GetCaptionTemplate(BOOL bActive);
  static LPCWSTR GetButtonFaceTemplate(BOOL bHot, BOOL bPressed);
  static LPCWSTR GetButtonGlyphTemplate(int nId, int nGlyphSize);
  // The side of the square a button that wide draws its glyph in: 11 or 9.
  static int GetButtonGlyphSize(int nButtonWidth);

 protected:
  // Parses the template, renders it into the rectangle and releases it; a
  // template that does not parse draws nothing.
  void DrawMarkupTemplate(CDC* pDC, LPCWSTR lpszTemplate, const CRect& rc);

 private:
  CTKMarkupContext* m_pMarkupContext = nullptr;
};
