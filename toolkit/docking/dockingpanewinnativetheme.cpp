/*
 * Paints docked captions and floating frames with the window class's visual style. Each drawing
 * method first asks whether that class is themed and hands the whole job to a base class if not.
 * When themed, DrawCaption and DrawFloatingFrame choose the active or inactive state and paint the
 * background, then both end in DrawCaptionPart, which adds only the buttons and the title and so
 * relies on a background already being there.
 */
#include "toolkit/docking/dockingpanewinnativetheme.h"

#include <algorithm>

#include "platform/window/winuser.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/common/visualstyleparts.h"
#include "toolkit/docking/dockingpaneminiwnd.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"
#include "toolkit/tabmanager/tabcolorset.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace TKDockingPanePaintThemes {

namespace {

constexpr int kNativeButtonSize = 16;
constexpr int kNativeButtonGap = 3;
// The floating frame's caption: its depth below the caption height and
// the caption part's inset.
constexpr int kNativeFloatingCaptionExtra = 5;
constexpr int kFloatingPartInset = 3;

}  // namespace

CTKDockingPaneWinNativeTheme::CTKDockingPaneWinNativeTheme() {
  // Both managers are used unchecked here, so the base constructors must have made them.
  for (CTKTabPaintManager* pTabs : {m_pTabPaintManager.get(), m_pPanelPaintManager.get()}) {
    pTabs->SetAppearance(TKTabAppearance::PropertyPage);
    pTabs->SetColor(TKTabColorSet::WinNative);
    pTabs->m_bHotTracking = TRUE;
  }
  m_bGradientCaption = TRUE;
  m_nCaptionFontSpacing = 7;
  m_captionButtonStyle = TKCaptionButtonStyle::ExplorerBar;
}

void CTKDockingPaneWinNativeTheme::RefreshMetrics() {
  CTKDockingPaneVisualStudio2003Theme::RefreshMetrics();
  if (!m_themeWindow.IsAppThemed()) return;
  // Set after the base refresh, so that the system's caption text colors replace what it chose;
  // without a theme the base's choice stands.
  m_clrActiveCaptionText.SetStandardValue(GetColor(COLOR_CAPTIONTEXT));
  m_clrNormalCaptionText.SetStandardValue(GetColor(COLOR_INACTIVECAPTIONTEXT));
}

void CTKDockingPaneWinNativeTheme::DrawCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) {
  if (!m_themeWindow.IsAppThemed()) {
    // Names the grippered class, passing over the direct base, while the other two methods fall
    // back to the direct base.
    CTKDockingPaneGripperedTheme::DrawCaption(pDC, pPane, rc);
    return;
  }
  const BOOL bActive = IsCaptionActive(pPane);
  CRect rcCaption = rc;
  // The bottom edge is exclusive: with rc.top 10 and a caption height of 18 it is 29, which covers
  // 19 rows.
  rcCaption.bottom = rc.top + m_nCaptionHeight + 1;
  m_themeWindow.DrawThemeBackground(pDC->GetSafeHdc(), tkvs::window::kSmallCaption,
                                    bActive ? tkvs::window::kActive : tkvs::window::kInactive, &rcCaption, nullptr);
  DrawCaptionPart(pDC, pPane, rcCaption, pPane->GetTitle(), bActive, FALSE);
}

int CTKDockingPaneWinNativeTheme::DrawCaptionPart(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc,
                                                  const CString& strTitle, BOOL bActive, BOOL bVertical) {
  if (!m_themeWindow.IsAppThemed())
    return CTKDockingPaneVisualStudio2003Theme::DrawCaptionPart(pDC, pOwner, rc, strTitle, bActive, bVertical);
  DrawCaptionButtons(pDC, pOwner, rc, bActive ? m_clrActiveCaptionText : m_clrNormalCaptionText, kNativeButtonSize,
                     kNativeButtonGap, bVertical);
  return DrawCaptionTitle(pDC, pOwner, rc, strTitle, bActive, bVertical);
}

void CTKDockingPaneWinNativeTheme::DrawFloatingFrame(CDC* pDC, CTKDockingPaneMiniWnd* pFrame, CRect rc) {
  if (!m_themeWindow.IsAppThemed()) {
    CTKDockingPaneVisualStudio2003Theme::DrawFloatingFrame(pDC, pFrame, rc);
    return;
  }
  const BOOL bActive = IsFloatingFrameActive(pFrame);
  const int nState = bActive ? tkvs::window::kActive : tkvs::window::kInactive;
  // Never below the frame's own bottom: with rc.top 0 and a caption height of 18 the caption ends
  // at 23, but at 12 in a frame only 12 high.
  const int nCaptionBottom =
      std::min(static_cast<int>(rc.bottom), rc.top + m_nCaptionHeight + kNativeFloatingCaptionExtra);
  TKDrawSmallFrameEdges(m_themeWindow, pDC->GetSafeHdc(), rc, nCaptionBottom, nState);
  // The caption off screen, copied once: no flicker while the frame moves.
  const CRect rcCaption(rc.left, rc.top, rc.right, nCaptionBottom);
  if (rcCaption.IsRectEmpty()) return;
  CTKBufferDC buffer(pDC->GetSafeHdc(), rcCaption);
  m_themeWindow.DrawThemeBackground(buffer.GetSafeHdc(), tkvs::window::kSmallCaption, nState, &rcCaption, nullptr);
  // Keeps the title's text from filling its own background over the caption just painted.
  buffer.SetBkMode(TRANSPARENT);
  CRect rcPart = rcCaption;
  // Only the sides move in, so buttons and title keep the full height: 0 to 200 becomes 3 to 197.
  rcPart.DeflateRect(kFloatingPartInset, 0);
  CString strTitle;
  pFrame->GetWindowText(strTitle);
  DrawCaptionPart(&buffer, pFrame, rcPart, strTitle, bActive, FALSE);
}

}  // namespace TKDockingPanePaintThemes
