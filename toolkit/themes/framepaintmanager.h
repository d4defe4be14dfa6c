// The image-drawn skinned frame: borders in the four colours of the theme
// package's "Window" section, the caption band, caption buttons and bottom
// corners from the package's images, the status bar's band inside the
// frame, and a window shape with rounded corners. Images are looked up per
// draw, so a package switch never leaves a stale image behind.
#pragma once

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barframepaintmanager.h"

class CTKPaintManager;
class CTKResourceImage;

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
  // The large icon of a frame; null for none.
  static HICON GetFrameLargeIcon(HWND hwnd);
  // The font the frame's title is drawn in.
  CFont* GetCaptionFont() { return &m_fntCaption; }
  // The side of the caption-button glyph images for a button that wide.
  static int GetCaptionGlyphSize(int nButtonWidth);

  // Colours (filled by RefreshMetrics; CLR_NONE until a package names
  // them, and then never drawn): the four border columns from the outer
  // edge, active and inactive, and the caption text.
  COLORREF m_clrFrameBorderActive[4] = {CLR_NONE, CLR_NONE, CLR_NONE, CLR_NONE};
  COLORREF m_clrFrameBorderInactive[4] = {CLR_NONE, CLR_NONE, CLR_NONE, CLR_NONE};
  COLORREF m_clrCaptionTextActive = CLR_NONE;
  COLORREF m_clrCaptionTextInactive = CLR_NONE;
  // The document part of an active frame's title (frames with
  // FWS_PREFIXTITLE).
  COLORREF m_clrCaptionTextActiveTitle = CLR_NONE;
  // The bottom corners are rounded even without a status bar.
  BOOL m_bRoundedBottom = FALSE;
  // A flat frame: one inner line instead of the three-tone border.
  int m_nFlatFrame = 0;

 protected:
  // What DrawFrame measures once and its steps share.
  struct FrameMetrics {
    int w = 0;
    int h = 0;
    int b = 0;   // side border
    int t = 0;   // top border
    int c = 0;   // caption height from the window's top
    int s = 0;   // status bar height (0 without one in the frame)
    int bb = 0;  // bottom border
    BOOL bStatusBar = FALSE;
    BOOL bActive = TRUE;
  };
  FrameMetrics MeasureFrame(CTKCommandBarsFrameHook* pHook) const;
  // The borders below the caption and along the bottom; bFlat picks the
  // flat variant.
  void DrawBorders(CDC* pDC, CTKCommandBarsFrameHook* pHook, const FrameMetrics& m, BOOL bFlat);
  // The small icon, the caption buttons and the title into the band.
  void DrawCaptionContents(CDC* pDC, CTKCommandBarsFrameHook* pHook, const FrameMetrics& m);
  // The caption font: the system's caption face at normal weight.
  void RefreshCaptionFont();

  // The package's image of that name, or null.
  static CTKResourceImage* Image(const char16_t* pszName);
  // A colour rectangle; an unset colour draws nothing.
  static void Fill(CDC* pDC, int left, int top, int right, int bottom, COLORREF clr);

  CTKPaintManager* m_pPaintManager;
  CFont m_fntCaption;
};
