#include "toolkit/docking/dockingpanewinnativetheme.h"

#include "platform/window/winuser.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"
#include "toolkit/tabmanager/tabcolorset.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace TKDockingPanePaintThemes {

namespace {

// The window class's small caption and its states.
constexpr int kSmallCaption = 2;
constexpr int kActiveState = 1;
constexpr int kInactiveState = 2;
constexpr int kButtonSize = 16;
constexpr int kButtonGap = 3;

}  // namespace

CTKDockingPaneWinNativeTheme::CTKDockingPaneWinNativeTheme() {
  for (CTKTabPaintManager* pTabs : {m_pTabPaintManager.get(), m_pPanelPaintManager.get()}) {
    pTabs->SetAppearance(static_cast<int>(TKTabAppearance::PropertyPage));
    pTabs->SetColor(TKTabColorSetBit(TKTabColorSet::WinNative));
    pTabs->m_bHotTracking = TRUE;
  }
  m_bGradientCaption = TRUE;
  m_nCaptionFontSpacing = 7;
  m_captionButtonStyle = TKCaptionButtonStyle::ExplorerBar;
}

void CTKDockingPaneWinNativeTheme::RefreshMetrics() {
  CTKDockingPaneVisualStudio2003Theme::RefreshMetrics();
  if (!m_themeWindow.IsAppThemed()) return;
  m_clrActiveCaptionText.SetStandardValue(GetColor(COLOR_CAPTIONTEXT));
  m_clrNormalCaptionText.SetStandardValue(GetColor(COLOR_INACTIVECAPTIONTEXT));
}

void CTKDockingPaneWinNativeTheme::DrawCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) {
  if (!m_themeWindow.IsAppThemed()) {
    CTKDockingPaneGripperedTheme::DrawCaption(pDC, pPane, rc);
    return;
  }
  const BOOL bActive = IsCaptionActive(pPane);
  CRect rcCaption = rc;
  rcCaption.bottom = rc.top + m_nCaptionHeight + 1;
  m_themeWindow.DrawThemeBackground(pDC->GetSafeHdc(), kSmallCaption, bActive ? kActiveState : kInactiveState,
                                    &rcCaption, nullptr);
  DrawCaptionPart(pDC, pPane, rcCaption, pPane->GetTitle(), bActive, FALSE);
}

int CTKDockingPaneWinNativeTheme::DrawCaptionPart(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc,
                                                  const CString& strTitle, BOOL bActive, BOOL bVertical) {
  if (!m_themeWindow.IsAppThemed())
    return CTKDockingPaneVisualStudio2003Theme::DrawCaptionPart(pDC, pOwner, rc, strTitle, bActive, bVertical);
  DrawCaptionButtons(pDC, pOwner, rc, bActive ? m_clrActiveCaptionText : m_clrNormalCaptionText, kButtonSize,
                     kButtonGap, bVertical);
  return DrawCaptionTitle(pDC, pOwner, rc, strTitle, bActive, bVertical);
}

}  // namespace TKDockingPanePaintThemes
