/*
 * Paints a small frame's three strips inside rc through the theme wrapper, ignoring each draw's
 * result.
 */
#include "toolkit/common/visualstyleparts.h"

#include "toolkit/common/winthemewrapper.h"

void TKDrawSmallFrameEdges(CTKWinThemeWrapper& theme, HDC hdc, const CRect& rc, int nTop, int nState) {
  const CRect rcLeft(rc.left, nTop, rc.left + tkvs::kSmallFrameThickness, rc.bottom);
  const CRect rcRight(rc.right - tkvs::kSmallFrameThickness, nTop, rc.right, rc.bottom);
  // Overlaps the side strips' last 3 rows: with rc (0, 0, 100, 50) it covers y 47 to 50.
  const CRect rcBottom(rc.left, rc.bottom - tkvs::kSmallFrameThickness, rc.right, rc.bottom);
  theme.DrawThemeBackground(hdc, tkvs::window::kSmallFrameLeft, nState, &rcLeft, nullptr);
  theme.DrawThemeBackground(hdc, tkvs::window::kSmallFrameRight, nState, &rcRight, nullptr);
  theme.DrawThemeBackground(hdc, tkvs::window::kSmallFrameBottom, nState, &rcBottom, nullptr);
}
