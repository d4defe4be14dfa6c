// Cross-fading the parts of a bar that change.
#include "toolkit/commandbars/commandbaranimation.h"

#include <algorithm>
#include <cstring>

#include "platform/framework/afxgdi.h"
#include "platform/framework/afxwnd.h"
#include "platform/gdi/wingdi.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/common/scopeddc.h"

namespace {

// Keeps a client-size image of the bar, the cache, and shows changes to it either at once or as a
// timed fade. RedrawRect draws the changed part afresh, puts it in the cache and hands the old and
// new pixels to AddAnimation; each OnAnimate call then moves the running fades one step on.
// OnPaint fills the cache or shows it, and drops the fades when it draws the bar itself. The cache
// holds the finished look, even during a fade, so it must match the client size and be updated
// before a fade ends.
constexpr int kBytesPerPixel = 4;

// A 32-bit top-down DIB section; null when it cannot be made.
HBITMAP CreateImage(CSize sz, BYTE** ppBits) {
  *ppBits = nullptr;
  if (sz.cx <= 0 || sz.cy <= 0) return nullptr;
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = sz.cx;
  // A negative height makes row 0 the top row, so the bits can be addressed with client
  // coordinates.
  bmi.bmiHeader.biHeight = -sz.cy;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* pBits = nullptr;
  HBITMAP hbm = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
  if (hbm && !pBits) {
    ::DeleteObject(hbm);
    hbm = nullptr;
  }
  *ppBits = static_cast<BYTE*>(pBits);
  return hbm;
}

// Copies a rectangle of pixels between two 32-bit images.
void CopyPixels(BYTE* pDst, int nDstWidth, CPoint ptDst, const BYTE* pSrc, int nSrcWidth, CPoint ptSrc, CSize sz) {
  // Rows of 32-bit pixels need no padding, so the width alone gives the stride. In an image 100
  // wide, the point (3, 2) starts at byte (2 * 100 + 3) * 4 = 812. Both rectangles must lie inside
  // their images; nothing is clipped here.
  const size_t cbRow = static_cast<size_t>(sz.cx) * kBytesPerPixel;
  for (int y = 0; y < sz.cy; ++y)
    std::memcpy(pDst + (static_cast<size_t>(ptDst.y + y) * nDstWidth + ptDst.x) * kBytesPerPixel,
                pSrc + (static_cast<size_t>(ptSrc.y + y) * nSrcWidth + ptSrc.x) * kBytesPerPixel, cbRow);
}

// Shows part of an image on a DC.
void Blit(HDC hDest, const CRect& rcDest, HBITMAP hbm, CPoint ptSrc) {
  HDC hMem = ::CreateCompatibleDC(hDest);
  if (!hMem) return;
  HGDIOBJ hOld = ::SelectObject(hMem, hbm);
  ::BitBlt(hDest, rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), hMem, ptSrc.x, ptSrc.y, SRCCOPY);
  ::SelectObject(hMem, hOld);
  ::DeleteDC(hMem);
}

// Draws the bar into an image, clipped to a rectangle.
void DrawBarInto(CTKCommandBar* pBar, HBITMAP hbm, const CRect& rcClip) {
  CDC dc;
  if (!dc.CreateCompatibleDC(nullptr)) return;
  HGDIOBJ hOld = ::SelectObject(dc.GetSafeHdc(), hbm);
  // Pixels outside the rectangle keep their value, which lets OnPaint refresh just a part of the
  // cache.
  dc.IntersectClipRect(&rcClip);
  pBar->DrawCommandBar(&dc, rcClip);
  ::SelectObject(dc.GetSafeHdc(), hOld);
  // The bitmap is selected out before its DC goes. The flush that follows completes batched GDI
  // drawing, since callers read the bits directly.
  dc.DeleteDC();
  ::GdiFlush();
}

bool Contains(const CRect& rcOuter, const CRect& rcInner) {
  return rcInner.left >= rcOuter.left && rcInner.top >= rcOuter.top && rcInner.right <= rcOuter.right &&
         rcInner.bottom <= rcOuter.bottom;
}

}  // namespace

// Frees both images, and with them the memory that the bit pointers refer to; either may be null
// after a failed creation.
CTKCommandBarAnimation::CAnimateInfo::~CAnimateInfo() {
  if (m_hbmOld) ::DeleteObject(m_hbmOld);
  if (m_hbmNew) ::DeleteObject(m_hbmNew);
}

CTKCommandBarAnimation::CTKCommandBarAnimation(CTKCommandBar* pBar) : m_pBar(pBar) {}

// RemoveAll asks the bar for its window to stop the timer, so the bar must still be usable here.
CTKCommandBarAnimation::~CTKCommandBarAnimation() {
  RemoveAll();
  DeleteCache();
}

// Either the bar's own setting or its paint manager's is enough to turn fades on.
BOOL CTKCommandBarAnimation::IsAnimationEnabled() const {
  if (m_pBar->IsAnimationEnabled()) return TRUE;
  CTKBarPaintManager* pPaintManager = m_pBar->GetPaintManager();
  return pPaintManager && pPaintManager->m_bEnableAnimation;
}

CSize CTKCommandBarAnimation::GetClientSize() const {
  if (!m_pBar->GetSafeHwnd()) return CSize(0, 0);
  CRect rcClient;
  m_pBar->GetClientRect(&rcClient);
  return rcClient.Size();
}

void CTKCommandBarAnimation::DeleteCache() {
  if (m_hbmCache) ::DeleteObject(m_hbmCache);
  m_hbmCache = nullptr;
  m_pCacheBits = nullptr;
  m_szCache = CSize(0, 0);
}

// After a resize the old image has the wrong stride and extent, so it goes before anyone reads it.
void CTKCommandBarAnimation::DropStaleCache() {
  if (m_hbmCache && m_szCache != GetClientSize()) DeleteCache();
}

// The image has the full client size although just rcClip is drawn, so its coordinates and stride
// equal the cache's. The caller owns the bitmap and must check for null.
HBITMAP CTKCommandBarAnimation::DrawBar(const CRect& rcClip, BYTE** ppBits) const {
  HBITMAP hbm = CreateImage(GetClientSize(), ppBits);
  if (hbm) DrawBarInto(m_pBar, hbm, rcClip);
  return hbm;
}

void CTKCommandBarAnimation::OnPaint(CPaintDC* pPaintDC) {
  DropStaleCache();
  CRect rcPaint;
  pPaintDC->GetClipBox(&rcPaint);
  const CSize szClient = GetClientSize();
  if (!m_bAlwaysUseCache && !IsAnimationEnabled()) {
    {
      // Buffered: the bar never flickers through its background.
      CTKBufferDC dc(*pPaintDC);
      m_pBar->DrawCommandBar(&dc, rcPaint);
    }
    RemoveAll();
  } else if (m_bDirty || !m_hbmCache) {
    if (!m_hbmCache) {
      m_hbmCache = CreateImage(szClient, &m_pCacheBits);
      m_szCache = m_hbmCache ? szClient : CSize(0, 0);
      // A new image has no content yet, and later paints show it whole, so all of it is drawn now,
      // not just the clip box.
      rcPaint = CRect(CPoint(0, 0), szClient);
    }
    if (m_hbmCache) {
      DrawBarInto(m_pBar, m_hbmCache, rcPaint);
      Blit(pPaintDC->GetSafeHdc(), rcPaint, m_hbmCache, rcPaint.TopLeft());
    } else {
      // No room for an image: the bar is painted as without one.
      CTKBufferDC dc(*pPaintDC);
      m_pBar->DrawCommandBar(&dc, rcPaint);
    }
    // The bar now stands in its final look; a fade left running would paint older pixels over it.
    RemoveAll();
  } else {
    Blit(pPaintDC->GetSafeHdc(), CRect(CPoint(0, 0), m_szCache), m_hbmCache, CPoint(0, 0));
  }
  m_bDirty = FALSE;
}

// Redraws a part of the bar, or all of it when pRect is null. Without a cache or with animation
// off it just marks the cache dirty and leaves the drawing to OnPaint. Otherwise it draws at once,
// and no paint message is needed.
void CTKCommandBarAnimation::RedrawRect(const CRect* pRect, BOOL bAnimate) {
  if (!pRect) DeleteCache();
  DropStaleCache();
  const HWND hwnd = m_pBar->GetSafeHwnd();
  if (!hwnd) return;
  if (!m_hbmCache || !IsAnimationEnabled()) {
    m_bDirty = TRUE;
    ::InvalidateRect(hwnd, pRect, FALSE);
    return;
  }
  CRect rc;
  if (!rc.IntersectRect(pRect, CRect(CPoint(0, 0), m_szCache))) return;
  BYTE* pFreshBits = nullptr;
  HBITMAP hbmFresh = DrawBar(rc, &pFreshBits);
  if (!hbmFresh) {
    // The cache no longer shows the bar's state, so the next OnPaint must draw instead of copying
    // it.
    m_bDirty = TRUE;
    ::InvalidateRect(hwnd, &rc, FALSE);
    return;
  }
  const int nWidth = m_szCache.cx;
  CAnimateInfo* pInfo = nullptr;
  if (bAnimate) {
    pInfo = new CAnimateInfo();
    pInfo->m_rc = rc;
    pInfo->m_nStep = 1;
    pInfo->m_hbmOld = CreateImage(rc.Size(), &pInfo->m_pOldBits);
    pInfo->m_hbmNew = CreateImage(rc.Size(), &pInfo->m_pNewBits);
    if (!pInfo->m_hbmOld || !pInfo->m_hbmNew) {
      // No room for the fade: the change shows at once.
      delete pInfo;
      pInfo = nullptr;
      // Sends the change through the plain branch below, which is skipped while bAnimate is set.
      bAnimate = FALSE;
    }
  }
  if (pInfo) {
    // The old pixels must be saved before the cache is overwritten with the fresh ones two lines
    // down.
    CopyPixels(pInfo->m_pOldBits, rc.Width(), CPoint(0, 0), m_pCacheBits, nWidth, rc.TopLeft(), rc.Size());
    CopyPixels(pInfo->m_pNewBits, rc.Width(), CPoint(0, 0), pFreshBits, nWidth, rc.TopLeft(), rc.Size());
    CopyPixels(m_pCacheBits, nWidth, rc.TopLeft(), pFreshBits, nWidth, rc.TopLeft(), rc.Size());
    const size_t cbImage = static_cast<size_t>(rc.Width()) * rc.Height() * kBytesPerPixel;
    // Identical pixels need no fade. Otherwise AddAnimation takes ownership of pInfo.
    if (std::memcmp(pInfo->m_pOldBits, pInfo->m_pNewBits, cbImage) == 0) delete pInfo;
    else AddAnimation(pInfo);
  } else if (!bAnimate) {
    // The plain drawing ends the fades it covers and wins over the others.
    for (auto it = m_arrAnimations.begin(); it != m_arrAnimations.end();) {
      CAnimateInfo* pRunning = *it;
      CRect rcMeet;
      if (Contains(rc, pRunning->m_rc)) {
        delete pRunning;
        it = m_arrAnimations.erase(it);
        continue;
      }
      // A fade that is just partly covered goes on, but its later steps must leave this rectangle
      // alone.
      if (rcMeet.IntersectRect(&rc, &pRunning->m_rc)) pRunning->m_arrExcluded.push_back(rc);
      ++it;
    }
    CopyPixels(m_pCacheBits, nWidth, rc.TopLeft(), pFreshBits, nWidth, rc.TopLeft(), rc.Size());
    CClientDC dc(m_pBar);
    Blit(dc.GetSafeHdc(), rc, m_hbmCache, rc.TopLeft());
  }
  ::DeleteObject(hbmFresh);
}

void CTKCommandBarAnimation::RemoveCovered(const CRect& rc) {
  for (auto it = m_arrAnimations.begin(); it != m_arrAnimations.end();) {
    if (Contains(rc, (*it)->m_rc)) {
      delete *it;
      it = m_arrAnimations.erase(it);
    } else {
      ++it;
    }
  }
}

// Takes ownership of pInfo, also when there is no window. Fades wholly inside the new one are
// deleted first; those that partly overlap stay and are drawn before it, as the list keeps its
// order. All fades share one timer, and the first step is drawn without waiting for it.
void CTKCommandBarAnimation::AddAnimation(CAnimateInfo* pInfo) {
  if (!pInfo) return;
  const HWND hwnd = m_pBar->GetSafeHwnd();
  if (!hwnd) {
    delete pInfo;
    return;
  }
  RemoveCovered(pInfo->m_rc);
  m_arrAnimations.push_back(pInfo);
  if (!m_nTimer) m_nTimer = ::SetTimer(hwnd, CTKCommandBar::kAnimationTimerId, kStepTime, nullptr);
  CClientDC dc(m_pBar);
  DrawStep(&dc, pInfo);
}

// Draws the current step and advances the counter. A fade starts at step 1, and the one that draws
// step kSteps leaves the counter at kSteps + 1, the sign for OnAnimate to delete it.
void CTKCommandBarAnimation::DrawStep(CDC* pDC, CAnimateInfo* pInfo) {
  const CRect& rc = pInfo->m_rc;
  if (pInfo->m_nStep >= kSteps) {
    // The last step is the new image as it now stands in the cache.
    if (m_hbmCache && Contains(CRect(CPoint(0, 0), m_szCache), rc))
      Blit(pDC->GetSafeHdc(), rc, m_hbmCache, rc.TopLeft());
    else Blit(pDC->GetSafeHdc(), rc, pInfo->m_hbmNew, CPoint(0, 0));
  } else {
    BYTE* pBlendBits = nullptr;
    HBITMAP hbmBlend = CreateImage(rc.Size(), &pBlendBits);
    // When no blend image can be made the step is not drawn, but it still counts, so the fade ends
    // on time.
    if (hbmBlend) {
      const int a = StepAlpha(pInfo->m_nStep);
      const size_t cbImage = static_cast<size_t>(rc.Width()) * rc.Height() * kBytesPerPixel;
      const BYTE* pOld = pInfo->m_pOldBits;
      const BYTE* pNew = pInfo->m_pNewBits;
      // Weighs each byte by a. With a = 128, old 200 and new 100 give (12800 + 25400) >> 8 = 149.
      for (size_t i = 0; i < cbImage; ++i) pBlendBits[i] = static_cast<BYTE>((pNew[i] * a + pOld[i] * (255 - a)) >> 8);
      Blit(pDC->GetSafeHdc(), rc, hbmBlend, CPoint(0, 0));
      ::DeleteObject(hbmBlend);
    }
  }
  ++pInfo->m_nStep;
}

void CTKCommandBarAnimation::OnAnimate() {
  const HWND hwnd = m_pBar->GetSafeHwnd();
  if (!hwnd) {
    RemoveAll();
    return;
  }
  {
    CClientDC dc(m_pBar);
    for (CAnimateInfo* pInfo : m_arrAnimations) {
      // Exclusions belong to one fade; restoring the DC keeps them from clipping the next.
      const int nSaved = dc.SaveDC();
      for (const CRect& rcExcluded : pInfo->m_arrExcluded) dc.ExcludeClipRect(&rcExcluded);
      DrawStep(&dc, pInfo);
      dc.RestoreDC(nSaved);
    }
  }
  for (auto it = m_arrAnimations.begin(); it != m_arrAnimations.end();) {
    if ((*it)->m_nStep > kSteps) {
      delete *it;
      it = m_arrAnimations.erase(it);
    } else {
      ++it;
    }
  }
  // The timer stops with the last fade, and the zero lets AddAnimation start it again.
  if (m_arrAnimations.empty() && m_nTimer) {
    ::KillTimer(hwnd, m_nTimer);
    m_nTimer = 0;
  }
}

// Ends the fades where they stand, without drawing their last step; the cache is left as it is.
void CTKCommandBarAnimation::RemoveAll() {
  for (CAnimateInfo* pInfo : m_arrAnimations) delete pInfo;
  m_arrAnimations.clear();
  if (m_nTimer) {
    if (const HWND hwnd = m_pBar->GetSafeHwnd()) ::KillTimer(hwnd, m_nTimer);
    m_nTimer = 0;
  }
}

// ---- the bar's side ----

BOOL CTKCommandBar::IsAnimationEnabled() const { return m_bEnableAnimation; }

void CTKCommandBar::SetAnimationEnabled(BOOL bEnable) {
  m_bEnableAnimation = bEnable;
  Redraw();
}

// The bar keeps no copy of the flag, so without an animation object the call has no effect.
void CTKCommandBar::SetAlwaysAnimatedPaint(BOOL bAlways) {
  if (m_pAnimation) m_pAnimation->SetAlwaysUseCache(bAlways);
}
