/*
 * Paints pane captions in the button-face colour, with the title first and a pair of raised bars
 * in the room it leaves. RefreshMetrics sets the caption and text colours, and DrawCaptionPart
 * picks the active or normal text colour from them. The bars come last because their start depends
 * on where the title ended.
 */
#include "toolkit/docking/dockingpanegripperedtheme.h"

#include <algorithm>

#include "platform/window/winuser.h"
#include "toolkit/docking/dockingpanebase.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

namespace TKDockingPanePaintThemes {

namespace {

constexpr int kGripperedButtonSize = 14;
constexpr int kButtonGap = 2;
constexpr int kBarGap = 4;  // between the title and the bars
constexpr int kBarThickness = 3;
// The bars' near edges from the caption's middle line.
constexpr int kFirstBarOffset = -3;
// With a thickness of 3, the bars cover pixels -3 to -1 and 1 to 3 around the middle line, so one
// free pixel lies between them.
constexpr int kSecondBarOffset = 1;

}  // namespace

CTKDockingPaneGripperedTheme::CTKDockingPaneGripperedTheme() {
  m_captionButtonStyle = TKCaptionButtonStyle::ThinFrame;
}

void CTKDockingPaneGripperedTheme::RefreshMetrics() {
  // The base runs first, so the four colours below have the last word over whatever it sets.
  CTKDockingPaneDefaultTheme::RefreshMetrics();
  m_clrActiveCaption.SetStandardColor(GetColor(COLOR_BTNFACE));
  m_clrNormalCaption.SetStandardColor(GetColor(COLOR_BTNFACE));
  m_clrActiveCaptionText.SetStandardValue(GetColor(COLOR_BTNTEXT));
  m_clrNormalCaptionText.SetStandardValue(GetColor(COLOR_BTNTEXT));
}

void CTKDockingPaneGripperedTheme::DrawCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) {
  DrawContainerCaption(pDC, pPane, rc, m_rcCaptionMargin.top);
}

int CTKDockingPaneGripperedTheme::DrawCaptionPart(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc,
                                                  const CString& strTitle, BOOL bActive, BOOL bVertical) {
  const COLORREF clrText = bActive ? m_clrActiveCaptionText : m_clrNormalCaptionText;
  DrawCaptionButtons(pDC, pOwner, rc, clrText, kGripperedButtonSize, kButtonGap, bVertical);
  int nTitleEnd = 0;
  const int nWidth = DrawCaptionTitle(pDC, pOwner, rc, strTitle, bActive, bVertical, &nTitleEnd);
  // Without a title the bars start at the caption's near edge. Otherwise they start 4 pixels past
  // the title, so a title ending at 60 gives 64.
  DrawGripperBars(pDC, rc, nWidth > 0 ? nTitleEnd + kBarGap : (bVertical ? rc.top : rc.left), bVertical);
  return nWidth;
}

void CTKDockingPaneGripperedTheme::DrawGripperBars(CDC* pDC, CRect rc, int nStart, BOOL bVertical) {
  const COLORREF clrLight = GetColor(COLOR_BTNHIGHLIGHT), clrShadow = GetColor(COLOR_BTNSHADOW);
  if (bVertical) {
    // A title that reaches the caption's end leaves no room, and the bars' rectangles would be
    // empty or inverted.
    if (nStart >= rc.bottom) return;
    const int nMid = rc.CenterPoint().x;
    for (int nOffset : {kFirstBarOffset, kSecondBarOffset})
      pDC->Draw3dRect(CRect(nMid + nOffset, nStart, nMid + nOffset + kBarThickness, rc.bottom), clrLight, clrShadow);
  } else {
    if (nStart >= rc.right) return;
    const int nMid = rc.CenterPoint().y;
    for (int nOffset : {kFirstBarOffset, kSecondBarOffset})
      pDC->Draw3dRect(CRect(nStart, nMid + nOffset, rc.right, nMid + nOffset + kBarThickness), clrLight, clrShadow);
  }
}

}  // namespace TKDockingPanePaintThemes
