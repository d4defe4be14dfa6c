// The painter of skinned frames as the frame hook sees it. The painters
// themselves belong to the looks (toolkit/themes: CTKFramePaintManager
// derives from this class); the hook reaches the painter of its look through
// CTKBarPaintManager::GetFramePaintManager.
#pragma once

#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"

class CDC;
class CWnd;
class CTKCommandBarsFrameHook;

class CTKBarFramePaintManager {
 public:
  CTKBarFramePaintManager() = default;
  virtual ~CTKBarFramePaintManager() = default;
  CTKBarFramePaintManager(const CTKBarFramePaintManager&) = delete;
  CTKBarFramePaintManager& operator=(const CTKBarFramePaintManager&) = delete;

  // A new region (the caller's) for the frame's shape at that size; none
  // for a maximised frame.
  virtual HRGN CalcFrameRegion(CTKCommandBarsFrameHook* pHook, int cx, int cy) = 0;
  // The whole non-client area into a window DC (window coordinates).
  virtual void DrawFrame(CDC* pDC, CTKCommandBarsFrameHook* pHook) = 0;
  // One caption button: its command id names the glyph.
  virtual void DrawFrameCaptionButton(CDC* pDC, CRect rc, int nId, BOOL bHot, BOOL bPressed, BOOL bActive) = 0;
  virtual void RefreshMetrics() = 0;
  // The frame's title.
  virtual void DrawCaptionText(CDC* pDC, CRect rc, CWnd* pFrame, BOOL bActive) = 0;

  // The caption band's height without the border.
  int GetCaptionHeight() const { return m_nCaptionHeight; }
  // The look draws the status bar as part of the frame's bottom border.
  BOOL IsStatusBarInFrame() const { return m_bStatusBarInFrame; }
  void SetStatusBarInFrame(BOOL bInFrame) { m_bStatusBarInFrame = bInFrame; }
  // The look draws the ribbon's tab row on glass.
  BOOL IsRibbonTabsOnGlass() const { return m_bRibbonTabsOnGlass; }

 protected:
  int m_nCaptionHeight = 0;
  BOOL m_bStatusBarInFrame = FALSE;
  BOOL m_bRibbonTabsOnGlass = FALSE;
};
