// A bar's painting through an image of its client area, and the cross-fade
// of the parts that change (a control becoming hot, pressed or checked):
// six steps of 50 ms from the old image to the new one.
#pragma once

#include <vector>

#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"

class CDC;
class CPaintDC;
class CTKCommandBar;

class CTKCommandBarAnimation {
 public:
  // One running cross-fade: the old and the new image of a rectangle of the
  // client area, and the step it shows next.
  class CAnimateInfo {
   public:
    CAnimateInfo() = default;
    ~CAnimateInfo();
    CAnimateInfo(const CAnimateInfo&) = delete;
    CAnimateInfo& operator=(const CAnimateInfo&) = delete;

    // 32-bit top-down images of the rectangle's size.
    HBITMAP m_hbmOld = nullptr;
    BYTE* m_pOldBits = nullptr;
    HBITMAP m_hbmNew = nullptr;
    BYTE* m_pNewBits = nullptr;
    CRect m_rc;
    int m_nStep = 1;
    // Parts a plain redraw painted since: the fade leaves them alone.
    std::vector<CRect> m_arrExcluded;
  };

  // The first step shows the old image this far towards the new one; each
  // step moves a sixth further, the last one shows the new image itself.
  static constexpr int kSteps = 6;
  static constexpr UINT kStepTime = 50;

  explicit CTKCommandBarAnimation(CTKCommandBar* pBar);
  ~CTKCommandBarAnimation();
  CTKCommandBarAnimation(const CTKCommandBarAnimation&) = delete;
  CTKCommandBarAnimation& operator=(const CTKCommandBarAnimation&) = delete;

  // The bar's WM_PAINT: straight through a buffer, or through the image,
  // redrawing it first when it is missing or out of date.
  void OnPaint(CPaintDC* pPaintDC);
  // The bar asks for a rectangle (null: everything) to be redrawn. With an
  // image and animation on, the rectangle is drawn at once: faded in when
  // bAnimate, else painted over every fade it covers. Otherwise it is left
  // to the next paint.
  void RedrawRect(const CRect* pRect, BOOL bAnimate);
  // Starts the fade (taking it over), replacing those it covers, and shows
  // its first step.
  void AddAnimation(CAnimateInfo* pInfo);
  // A timer step: every fade shows its next step; finished ones go.
  void OnAnimate();
  // Stops every fade and the timer.
  void RemoveAll();
  // The image goes; the next paint draws everything again.
  void DeleteCache();

  // The bar's own switch, or the look's.
  BOOL IsAnimationEnabled() const;
  // Paint through the image even with animation off.
  void SetAlwaysUseCache(BOOL bAlways) { m_bAlwaysUseCache = bAlways; }
  BOOL IsAlwaysUseCache() const { return m_bAlwaysUseCache; }

  BOOL HasCache() const { return m_hbmCache != nullptr; }
  BOOL IsTimerRunning() const { return m_nTimer != 0; }
  int GetAnimationCount() const { return static_cast<int>(m_arrAnimations.size()); }

  // The part of a step between the old image (0) and the new one (255).
  static int StepAlpha(int nStep) { return nStep * 255 / kSteps; }

 private:
  // Draws the bar, clipped to the rectangle, into a new client-sized image;
  // null when the image cannot be made.
  HBITMAP DrawBar(const CRect& rcClip, BYTE** ppBits) const;
  // The image is thrown away when the client area no longer has its size.
  void DropStaleCache();
  void DrawStep(CDC* pDC, CAnimateInfo* pInfo);
  void RemoveCovered(const CRect& rc);
  CSize GetClientSize() const;

  CTKCommandBar* m_pBar;
  HBITMAP m_hbmCache = nullptr;
  BYTE* m_pCacheBits = nullptr;
  CSize m_szCache;
  BOOL m_bDirty = FALSE;
  UINT_PTR m_nTimer = 0;
  BOOL m_bAlwaysUseCache = FALSE;
  std::vector<CAnimateInfo*> m_arrAnimations;
};
