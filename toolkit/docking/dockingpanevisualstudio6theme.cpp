/*
 * Draws a caption from push buttons and gripper bars alone. The title and the active state are
 * ignored, so this part looks the same for active and inactive panes.
 */
#include "toolkit/docking/dockingpanevisualstudio6theme.h"

namespace TKDockingPanePaintThemes {

namespace {

constexpr int kVisualStudio6ButtonSize = 14;
constexpr int kVisualStudio6ButtonGap = 2;
constexpr int kBarsStart = 4;

}  // namespace

CTKDockingPaneVisualStudio6Theme::CTKDockingPaneVisualStudio6Theme() {
  m_captionButtonStyle = TKCaptionButtonStyle::PushButton;
}

int CTKDockingPaneVisualStudio6Theme::DrawCaptionPart(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc,
                                                      const CString& /*strTitle*/, BOOL /*bActive*/,
                                                      BOOL bVertical) {
  DrawCaptionButtons(pDC, pOwner, rc, m_clrNormalCaptionText, kVisualStudio6ButtonSize, kVisualStudio6ButtonGap,
                     bVertical);
  // The bars start 4 px in from the left edge, or from the top when vertical.
  DrawGripperBars(pDC, rc, (bVertical ? rc.top : rc.left) + kBarsStart, bVertical);
  return 0;
}

}  // namespace TKDockingPanePaintThemes
