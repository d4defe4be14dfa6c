/*
 * Measures and, when asked, draws a gripper of two bevels for docked bars, leaving other positions
 * to the default gripper.
 */
#include "toolkit/themes/vs6theme.h"

#include "toolkit/commandbars/commandbar.h"

namespace {

// The two bevels of a docked bar's gripper, 3 to 6 and 7 to 10 pixels in.
constexpr int kSecondGripperOffset = 4;
constexpr int kDoubleGripperSize = 10;

}  // namespace

CSize CTKVisualStudio6Theme::DrawCommandBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) {
  if (!pBar) return CSize(0, 0);
  const TKBarPosition position = pBar->GetPosition();
  const bool bVertical = TKIsVertical(position);
  const bool bHorizontal = TKIsHorizontal(position);
  if (!bVertical && !bHorizontal) return DrawDefaultGripper(pDC, pBar, bDraw);
  if (bDraw && pDC && pBar->GetSafeHwnd()) {
    DrawGripperLine(pDC, pBar, 0);
    DrawGripperLine(pDC, pBar, kSecondGripperOffset);
  }
  // The 10 pixels lie along the bar's length, so they are height on a vertical bar, and are
  // returned even when nothing was drawn.
  return bVertical ? CSize(0, kDoubleGripperSize) : CSize(kDoubleGripperSize, 0);
}
