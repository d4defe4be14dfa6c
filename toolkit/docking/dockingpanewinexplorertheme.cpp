/*
 * Paints captions and picks tab styles for a docking look built on the grippered theme. The
 * constructor sets the fixed caption options; RefreshMetrics and DrawCaptionPart each ask whether
 * the rebar class is themed. After a theme change the captions therefore follow at their next
 * paint, the tabs only once RefreshMetrics runs again.
 */
#include "toolkit/docking/dockingpanewinexplorertheme.h"

#include "platform/window/winuser.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"
#include "toolkit/tabmanager/tabcolorset.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace TKDockingPanePaintThemes {

namespace {

constexpr int kExplorerButtonSize = 16;
constexpr int kExplorerButtonGap = 2;

}  // namespace

CTKDockingPaneWinExplorerTheme::CTKDockingPaneWinExplorerTheme() {
  m_bBoldCaptionFont = FALSE;
  m_rcCaptionMargin.SetRect(0, 0, 0, 0);
  m_nCaptionFontSpacing = 9;
  m_captionButtonStyle = TKCaptionButtonStyle::Toolbar;
}

void CTKDockingPaneWinExplorerTheme::RefreshMetrics() {
  // The base refresh runs first, so that the tab settings below have the last word.
  CTKDockingPaneGripperedTheme::RefreshMetrics();
  if (m_themeRebar.IsAppThemed()) {
    for (CTKTabPaintManager* pTabs : {m_pTabPaintManager.get(), m_pPanelPaintManager.get()}) {
      pTabs->SetAppearance(TKTabAppearance::PropertyPage);
      pTabs->SetColor(TKTabColorSet::WinNative);
      pTabs->m_bHotTracking = TRUE;
    }
    return;
  }
  m_pTabPaintManager->SetAppearance(TKTabAppearance::VisualStudio);
  m_pPanelPaintManager->SetAppearance(TKTabAppearance::Flat);
  m_pTabPaintManager->m_bHotTracking = FALSE;
  m_pPanelPaintManager->m_bHotTracking = FALSE;
}

int CTKDockingPaneWinExplorerTheme::DrawCaptionPart(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc,
                                                    const CString& strTitle, BOOL bActive, BOOL bVertical) {
  if (m_themeRebar.IsAppThemed()) {
    // The rebar's background over the whole owner, seen through the caption.
    CRect rcOwner;
    // The background is laid out over the owner's client area, not over rc, and the clip lets only
    // the caption's piece through.
    HWND hOwner = pOwner->GetPaneHwnd();
    ::GetClientRect(hOwner, &rcOwner);
    const int nSaved = pDC->SaveDC();
    pDC->IntersectClipRect(rc);
    m_themeRebar.DrawThemeBackground(pDC->GetSafeHdc(), 0, 0, &rcOwner, nullptr);
    // Lifts the clip to rc, which would otherwise stay on the caller's DC.
    pDC->RestoreDC(nSaved);
  }
  DrawCaptionButtons(pDC, pOwner, rc, bActive ? m_clrActiveCaptionText : m_clrNormalCaptionText, kExplorerButtonSize,
                     kExplorerButtonGap, bVertical);
  return DrawCaptionTitle(pDC, pOwner, rc, strTitle, bActive, bVertical);
}

}  // namespace TKDockingPanePaintThemes
