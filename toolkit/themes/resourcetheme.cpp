#include "toolkit/themes/resourcetheme.h"

#include "toolkit/common/resourceimages.h"

// ---- the look ----

CTKResourceTheme::CTKResourceTheme() : m_pImages(GetResourceImages()) {}

CTKResourceTheme::~CTKResourceTheme() = default;

void CTKResourceTheme::SetImageHandle(HMODULE /*hModule*/, LPCTSTR /*lpszIniFileName*/) {}

CTKResourceImage* CTKResourceTheme::GetImage(LPCTSTR lpszImageFile) { return m_pImages->GetImage(lpszImageFile); }

COLORREF CTKResourceTheme::GetRectangleTextColor(const TKControlStates& states, TKBarType barType,
                                                 TKBarPosition barPosition) {
  return CTKOffice2003Theme::GetRectangleTextColor(states, barType, barPosition);
}

void CTKResourceTheme::DrawStatusBarPaneBorder(CDC* /*pDC*/, CRect /*rc*/, CTKStatusBarPane* /*pPane*/,
                                               BOOL /*bGripperPane*/) {}

void CTKResourceTheme::DrawStatusBarGripper(CDC* /*pDC*/, CRect /*rcClient*/) {}

void CTKResourceTheme::FillMessageBar(CDC* /*pDC*/, CTKMessageBar* /*pBar*/) {}

void CTKResourceTheme::DrawMessageBarButton(CDC* /*pDC*/, CTKMessageBarButton* /*pButton*/) {}

void CTKResourceTheme::FillStatusBar(CDC* /*pDC*/, CTKStatusBar* /*pBar*/) {}

void CTKResourceTheme::RefreshMetrics() { CTKOffice2003Theme::RefreshMetrics(); }

int CTKResourceTheme::GetBaseTheme() { return TKPaintThemeNumber(TKPaintTheme::Resource); }

CTKBarFramePaintManager* CTKResourceTheme::GetFramePaintManager() { return CTKPaintManager::GetFramePaintManager(); }

CCmdTarget* CTKResourceTheme::GetRibbonPaintManager() { return CTKPaintManager::GetRibbonPaintManager(); }

void CTKResourceTheme::FillWorkspace(CDC* pDC, CRect rc) { FillWorkspace(pDC, rc, CRect(0, 0, 0, 0)); }

void CTKResourceTheme::FillWorkspace(CDC* /*pDC*/, CRect /*rc*/, CRect /*rcExclude*/) {}

// ---- gallery ----

CTKControlGalleryResourceTheme::CTKControlGalleryResourceTheme(CTKResourceTheme* pTheme)
    : CTKControlGalleryPaintManager(pTheme), m_pTheme(pTheme) {}

CTKControlGalleryResourceTheme::~CTKControlGalleryResourceTheme() = default;

void CTKControlGalleryResourceTheme::DrawScrollBar(CDC* pDC, CTKScrollBase* pScrollBar) {
  CTKControlGalleryPaintManager::DrawScrollBar(pDC, pScrollBar);
}

void CTKControlGalleryResourceTheme::RefreshMetrics() { CTKControlGalleryPaintManager::RefreshMetrics(); }

void CTKControlGalleryResourceTheme::DrawLabel(CDC* pDC, CRect rc, const CString& strCaption) {
  CTKControlGalleryPaintManager::DrawLabel(pDC, rc, strCaption);
}

void CTKControlGalleryResourceTheme::FillControl(CDC* pDC, CTKControlGallery* pGallery, CRect rc) {
  CTKControlGalleryPaintManager::FillControl(pDC, pGallery, rc);
}

void CTKControlGalleryResourceTheme::DrawPopupScrollButtons(CDC* pDC, CTKControlGallery* pGallery) {
  CTKControlGalleryPaintManager::DrawPopupScrollButtons(pDC, pGallery);
}

// ---- slider ----

CTKSliderResourceTheme::CTKSliderResourceTheme(CTKResourceTheme* pTheme)
    : CTKSliderPaintManager(pTheme), m_pTheme(pTheme) {}

CTKSliderResourceTheme::~CTKSliderResourceTheme() = default;

void CTKSliderResourceTheme::DrawScrollBar(CDC* pDC, CTKScrollBase* pScrollBar) {
  CTKSliderPaintManager::DrawScrollBar(pDC, pScrollBar);
}

void CTKSliderResourceTheme::ReadMetrics() { CTKSliderPaintManager::ReadMetrics(); }

// ---- progress ----

CTKProgressResourceTheme::CTKProgressResourceTheme(CTKResourceTheme* pTheme)
    : CTKProgressPaintManager(pTheme), m_pTheme(pTheme) {
  m_nDefaultHeight = kResourceDefaultHeight;
}

CTKProgressResourceTheme::~CTKProgressResourceTheme() = default;

void CTKProgressResourceTheme::DrawProgress(CDC* pDC, CTKProgressBase* pProgress) {
  CTKProgressPaintManager::DrawProgress(pDC, pProgress);
}
