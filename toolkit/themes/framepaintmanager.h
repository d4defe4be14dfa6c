// The plain skinned frame: borders in four columns of the look's caption
// colours, a caption band with the small icon, the title and the caption
// buttons drawn as glyphs, and a window shape with rounded top corners.
// Every colour is an index into the look's colour table (the table at the
// top of framepaintmanager.cpp), so a look changes them as data.
#pragma once

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barframepaintmanager.h"

class CTKPaintManager;

class CTKFramePaintManager : public CTKBarFramePaintManager {
 public:
  explicit CTKFramePaintManager(CTKPaintManager* pPaintManager);
  ~CTKFramePaintManager() override = default;

  HRGN CalcFrameRegion(CTKCommandBarsFrameHook* pHook, int cx, int cy) override;
  void DrawFrame(CDC* pDC, CTKCommandBarsFrameHook* pHook) override;
  void DrawFrameCaptionButton(CDC* pDC, CRect rc, int nId, BOOL bHot, BOOL bPressed, BOOL bActive) override;
  void RefreshMetrics() override;
  void DrawCaptionText(CDC* pDC, CRect rc, CWnd* pFrame, BOOL bActive) override;

  // The small icon a frame shows in its caption; null for none.
  static HICON GetFrameSmallIcon(HWND hwnd);

  // Colours (filled by RefreshMetrics): the four border columns from the
  // outer edge, active and inactive, the caption band and its text, and a
  // caption button's hot and pressed faces.
  COLORREF m_clrFrameBorderActive[4] = {};
  COLORREF m_clrFrameBorderInactive[4] = {};
  COLORREF m_clrCaptionActive = 0;
  COLORREF m_clrCaptionInactive = 0;
  COLORREF m_clrCaptionTextActive = 0;
  COLORREF m_clrCaptionTextInactive = 0;
  // The document part of an active frame's title (frames with
  // FWS_PREFIXTITLE).
  COLORREF m_clrCaptionTextActiveTitle = 0;
  COLORREF m_clrButtonHot = 0;
  COLORREF m_clrButtonPressed = 0;
  // The bottom corners are rounded even without a status bar.
  BOOL m_bRoundedBottom = FALSE;

 protected:
  void DrawCaptionBand(CDC* pDC, CTKCommandBarsFrameHook* pHook, int nWidth, int nCaption);

  CTKPaintManager* m_pPaintManager;
  CFont m_fntCaption;
};
