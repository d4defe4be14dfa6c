/*
 * Draws the flat default look for docked containers, side panels and floating frames. All three
 * work out their own caption rectangle and then meet in DrawCaptionPart, which fills it, places
 * the buttons and leaves the rest to DrawCaptionTitle for the icon and text. RefreshMetrics
 * supplies the caption colours they share, so it has to run before anything is drawn and again
 * when the system colours change. The virtual methods and the inset parameters let a derived look
 * change one step and keep the others.
 */
#include "toolkit/docking/dockingpanedefaulttheme.h"

#include <algorithm>

#include "platform/window/winuser.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpaneminiwnd.h"
#include "toolkit/docking/dockingpanesidepanel.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace TKDockingPanePaintThemes {

namespace {

// The caption colours of the look by colour-table index.
struct CaptionColors {
  int nActiveLight, nActiveDark, nInactiveLight, nInactiveDark, nActiveText, nInactiveText;
};
// Light and dark name the same system colour here, so a caption has one flat colour;
// DrawCaptionPart reads only the dark one.
constexpr CaptionColors kDefaultCaption = {COLOR_ACTIVECAPTION,  COLOR_ACTIVECAPTION, COLOR_INACTIVECAPTION,
                                           COLOR_INACTIVECAPTION, COLOR_CAPTIONTEXT,   COLOR_INACTIVECAPTIONTEXT};

constexpr int kButtonSize = 14;
constexpr int kButtonsEndInset = 2;
constexpr int kTitleInsetAlong = 4;
constexpr int kTitleInsetAcross = 1;
constexpr int kIconGap = 3;
// The caption part lies this far inside the caption area.
constexpr int kCaptionPartTop = 2;
// The floating frame: three 1-pixel frames, a caption strip as deep as
// the frame's non-client caption under them (a deeper strip would end
// under the client area, its last row never seen).
constexpr int kFloatingBorder = CTKDockingPaneMiniWnd::kThemedBorder;
constexpr int kFloatingCaptionExtra = CTKDockingPaneMiniWnd::kThemedCaptionExtra;
constexpr COLORREF kBlack = RGB(0, 0, 0);

}  // namespace

CTKDockingPaneDefaultTheme::CTKDockingPaneDefaultTheme() {
  m_pTabPaintManager->SetAppearance(TKTabAppearance::PropertyPage);
  m_pPanelPaintManager->SetAppearance(TKTabAppearance::PropertyPage);
  m_captionButtonStyle = TKCaptionButtonStyle::PushButton;
}

// The base runs first so that the caption colours set here are the ones that stand.
void CTKDockingPaneDefaultTheme::RefreshMetrics() {
  CTKDockingPanePaintManager::RefreshMetrics();
  const CaptionColors& c = kDefaultCaption;
  m_clrActiveCaption.SetStandardColors(GetColor(c.nActiveLight), GetColor(c.nActiveDark));
  m_clrNormalCaption.SetStandardColors(GetColor(c.nInactiveLight), GetColor(c.nInactiveDark));
  m_clrActiveCaptionText.SetStandardValue(GetColor(c.nActiveText));
  m_clrNormalCaptionText.SetStandardValue(GetColor(c.nInactiveText));
}

void CTKDockingPaneDefaultTheme::DrawCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) {
  DrawContainerCaption(pDC, pPane, rc, kCaptionPartTop);
}

// With a caption height of 17, nTop 2 and rc starting at 0, the face-coloured area covers 0 to 20
// and the caption part 2 to 18, which leaves a 2-pixel margin on either side. A vertical caption
// applies the same numbers from the left edge instead of the top.
void CTKDockingPaneDefaultTheme::DrawContainerCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc,
                                                      int nTop) {
  const BOOL bVertical = pPane->IsCaptionVertical();
  CRect rcArea = rc;
  CRect rcPart = rc;
  if (bVertical) {
    rcArea.right = rc.left + m_nCaptionHeight + 3;
    rcPart.left = rc.left + nTop;
    rcPart.right = rc.left + m_nCaptionHeight + 1;
  } else {
    rcArea.bottom = rc.top + m_nCaptionHeight + 3;
    rcPart.top = rc.top + nTop;
    rcPart.bottom = rc.top + m_nCaptionHeight + 1;
  }
  pDC->FillSolidRect(rcArea, GetColor(COLOR_BTNFACE));
  DrawCaptionPart(pDC, pPane, rcPart, pPane->GetTitle(), IsCaptionActive(pPane), bVertical);
}

// Fills the full rectangle before shortening it, so the colour runs on behind the 2-pixel gap
// after the last button. The buttons come before the title because DrawCaptionTitle expects an rc
// already clear of them.
int CTKDockingPaneDefaultTheme::DrawCaptionPart(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc,
                                                const CString& strTitle, BOOL bActive, BOOL bVertical) {
  pDC->FillSolidRect(rc, bActive ? m_clrActiveCaption.clrDark : m_clrNormalCaption.clrDark);
  if (bVertical)
    rc.bottom -= kButtonsEndInset;
  else
    rc.right -= kButtonsEndInset;
  DrawCaptionButtons(pDC, pOwner, rc, GetColor(COLOR_BTNTEXT), kButtonSize, 0, bVertical);
  return DrawCaptionTitle(pDC, pOwner, rc, strTitle, bActive, bVertical);
}

// Consumes rc from its start: the insets, then the icon with its gap, then the text. The answer is
// the text's full width even when an ellipsis cuts it, while pnEnd is held to the end of rc: text
// 120 wide from 4 in an rc ending at 100 answers 120 and sets pnEnd to 100.
int CTKDockingPaneDefaultTheme::DrawCaptionTitle(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc,
                                                 const CString& strTitle, BOOL bActive, BOOL bVertical, int* pnEnd) {
  CTKDockingPane* pPane = CTKDockingPaneCaptionButton::PaneOf(pOwner);
  COLORREF clrText = bActive ? m_clrActiveCaptionText : m_clrNormalCaptionText;
  // A disabled pane overrides both the active and the inactive colour. An owner without a pane
  // keeps its colour and gets no icon.
  if (pPane && !(pPane->GetEnabledState() & TKDockingPaneEnabledClient)) clrText = m_clrDisabledCaptionText;

  if (bVertical) {
    rc.left += kTitleInsetAcross;
    rc.top += kTitleInsetAlong;
  } else {
    rc.left += kTitleInsetAlong;
    rc.top += kTitleInsetAcross;
  }

  if (m_bDrawCaptionIcon && pPane) {
    const CSize szIcon = m_pTabPaintManager->m_szIcon;
    CTKImageManagerIcon* pIcon = pPane->GetIcon(szIcon.cx);
    const int nAcross = bVertical ? rc.Width() : rc.Height();
    // The icon is left out, and takes no room, when the caption is too shallow for it. Otherwise
    // the text moves on by the icon and the gap: a 16-pixel icon at 4 puts the title at 4 + 16 + 3
    // = 23.
    if (pIcon && nAcross >= szIcon.cy) {
      const BOOL bEnabled = (pPane->GetEnabledState() & TKDockingPaneEnabledClient) != 0;
      CPoint pt = bVertical ? CPoint(rc.CenterPoint().x - szIcon.cx / 2, rc.top)
                            : CPoint(rc.left, rc.CenterPoint().y - szIcon.cy / 2);
      pIcon->Draw(pDC, pt, bEnabled ? pIcon->GetNormalImage() : pIcon->GetDisabledImage(), szIcon);
      if (bVertical)
        rc.top += szIcon.cy + kIconGap;
      else
        rc.left += szIcon.cx + kIconGap;
    }
  }

  // Set before the early return, so an empty title still reports where the icon ended.
  if (pnEnd) *pnEnd = bVertical ? rc.top : rc.left;
  if (strTitle.IsEmpty()) return 0;
  pDC->SetBkMode(TRANSPARENT);
  if (!bVertical) {
    CTKFontDC font(pDC, &m_fntCaption, clrText);
    // Measured only once the caption font is selected, since the extent depends on the DC's
    // current font.
    const int nWidth = static_cast<int>(pDC->GetTextExtent(strTitle).cx);
    pDC->DrawText(strTitle, rc, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (pnEnd) *pnEnd = std::min<int>(rc.left + nWidth, rc.right);
    return nWidth;
  }
  CTKFontDC font(pDC, &m_fntCaptionVertical, clrText);
  const CSize szText = pDC->GetTextExtent(strTitle);
  const int nHeight = static_cast<int>(szText.cy);
  const int nCentre = (rc.left + rc.right) / 2;
  // A font reading downward hangs to the left of its origin.
  CRect rcText(nCentre + nHeight / 2, rc.top, nCentre + nHeight / 2 + rc.Height(), rc.top + nHeight);
  // DrawText lays the line out as if it were horizontal, so rcText is as wide as the caption is
  // long, which puts the ellipsis in the right place. The glyphs then run down out of that
  // rectangle, hence DT_NOCLIP. Across the caption, rc from 1 to 17 and text 12 high give a centre
  // of 9 and an origin at 15, so the text covers 3 to 15.
  pDC->DrawText(strTitle, rcText, DT_SINGLELINE | DT_NOCLIP | DT_END_ELLIPSIS | DT_NOPREFIX);
  if (pnEnd) *pnEnd = std::min<int>(rc.top + static_cast<int>(szText.cx), rc.bottom);
  return static_cast<int>(szText.cx);
}

// ---- side panels ----

BOOL CTKDockingPaneDefaultTheme::IsSidePanelVertical(const CTKDockingPaneSidePanel* pPanel) {
  const TKDockingDirection direction = pPanel->GetDirection();
  return direction == TKDockingDirection::Left || direction == TKDockingDirection::Right;
}

// The fill goes first, as it would otherwise cover the frame line.
void CTKDockingPaneDefaultTheme::DrawSidePanel(CDC* pDC, CTKDockingPaneSidePanel* pPanel, CRect rc) {
  pDC->FillSolidRect(rc, GetColor(COLOR_3DFACE));
  Rectangle(pDC, rc, GetColor(COLOR_WINDOWFRAME));
  pDC->SetBkMode(TRANSPARENT);
  DrawCaptionPart(pDC, pPanel, GetSidePanelCaptionRect(pPanel), pPanel->GetTitle(), IsSidePanelActive(pPanel),
                  IsSidePanelVertical(pPanel));
}

// ---- floating frames ----

BOOL CTKDockingPaneDefaultTheme::IsFloatingFrameActive(const CTKDockingPaneMiniWnd* pFrame) const {
  // With highlighting switched off, even the active frame is drawn with the inactive caption.
  return m_bHighlightActiveCaption && pFrame->IsActive();
}

// The strip is cut off at the inner edge of a frame too low to hold it. A frame smaller than its
// borders gives an empty rectangle, which DrawFloatingCaption checks for before it makes a buffer.
CRect CTKDockingPaneDefaultTheme::GetFloatingCaptionRect(CRect rc) const {
  rc.DeflateRect(kFloatingBorder, kFloatingBorder);
  rc.bottom = std::min(rc.bottom, rc.top + m_nCaptionHeight + kFloatingCaptionExtra);
  return rc;
}

// Works from the outside in, shrinking its own copy of rc by one pixel between frames. The
// innermost frame has a single colour on all four sides.
void CTKDockingPaneDefaultTheme::DrawFloatingFrameBorder(CDC* pDC, CRect rc, const FloatingFrameColors& colors) {
  pDC->Draw3dRect(rc, colors.clrOuterTopLeft, colors.clrOuterBottomRight);
  rc.DeflateRect(1, 1);
  pDC->Draw3dRect(rc, colors.clrMiddleTopLeft, colors.clrMiddleBottomRight);
  rc.DeflateRect(1, 1);
  pDC->Draw3dRect(rc, colors.clrInner, colors.clrInner);
}

// The active state is unused here; it is passed for looks whose strip depends on it.
void CTKDockingPaneDefaultTheme::FillFloatingCaption(CDC* pDC, CRect rcStrip, BOOL) {
  pDC->FillSolidRect(rcStrip, GetColor(COLOR_3DFACE));
}

// rcPartInsets holds four distances, not a position. The active state is read once so that the
// strip and the caption part agree, and the caption of a floating frame is drawn horizontally
// whatever side its panes came from.
void CTKDockingPaneDefaultTheme::DrawFloatingCaption(CDC* pDC, CTKDockingPaneMiniWnd* pFrame, CRect rc,
                                                     const CRect& rcPartInsets) {
  const CRect rcStrip = GetFloatingCaptionRect(rc);
  if (rcStrip.IsRectEmpty()) return;
  const BOOL bActive = IsFloatingFrameActive(pFrame);
  CTKBufferDC buffer(pDC->GetSafeHdc(), rcStrip);
  FillFloatingCaption(&buffer, rcStrip, bActive);
  buffer.SetBkMode(TRANSPARENT);
  CRect rcPart = rcStrip;
  rcPart.DeflateRect(rcPartInsets.left, rcPartInsets.top, rcPartInsets.right, rcPartInsets.bottom);
  CString strTitle;
  pFrame->GetWindowText(strTitle);
  DrawCaptionPart(&buffer, pFrame, rcPart, strTitle, bActive, FALSE);
}

void CTKDockingPaneDefaultTheme::DrawFloatingFrame(CDC* pDC, CTKDockingPaneMiniWnd* pFrame, CRect rc) {
  const COLORREF clrFace = GetColor(COLOR_3DFACE);
  DrawFloatingFrameBorder(pDC, rc,
                          {clrFace, kBlack, GetColor(COLOR_3DHIGHLIGHT), GetColor(COLOR_3DSHADOW), clrFace});
  // The insets are left 1, top 2, right 1 and bottom 1. For a frame 200 wide with a 3-pixel border
  // the strip runs from x 3 to 197, so the caption part runs from 4 to 196 and starts at y 5.
  DrawFloatingCaption(pDC, pFrame, rc, CRect(1, 2, 1, 1));
}

}  // namespace TKDockingPanePaintThemes
