/*
 * Paints docked panes and floating frames in a flat look, with tabs on top and four grip lines
 * filling each caption after its title. Faces change colour with the active state. For a docked
 * pane, DrawPane fills the face, has DrawCaption paint the caption, then asks AdjustCaptionRect
 * for the client area that the tabs or a plain frame line are drawn around. DrawFloatingFrame
 * draws the border before the caption. Within a caption the order is buttons, title, grips, since
 * each step needs the room the one before it left.
 */
#include "toolkit/docking/dockingpaneoffice2002visiotheme.h"

#include "platform/window/winuser.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"
#include "toolkit/tabmanager/tabcolorset.h"
#include "toolkit/tabmanager/tablayout.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace TKDockingPanePaintThemes {

namespace {

constexpr int kPaneFace = 30;
constexpr int kActivePaneFace = 31;
constexpr int kCorner = 51;
constexpr int kInactiveGrip = 38;
constexpr int kOffice2002VisioButtonSize = 16;
constexpr int kMargin = 3;
constexpr int kGripGap = 10;
// Distances from the caption's middle line, which give four lines with one-pixel gaps: around a
// middle of 10 they fall on 7, 9, 11 and 13.
constexpr int kGripOffsets[] = {-3, -1, 1, 3};
constexpr COLORREF kOffice2002VisioBlack = RGB(0, 0, 0);
// The floating frame's caption: the title this far in, grip lines from
// this far after it to this far before the buttons.
constexpr int kFloatingTitleInset = 4;
constexpr int kFloatingGripGap = 14;
constexpr int kFloatingGripEndGap = 4;

}  // namespace

CTKDockingPaneOffice2002VisioTheme::CTKDockingPaneOffice2002VisioTheme() {
  m_pPanelPaintManager->SetAppearance(TKTabAppearance::Flat);
  m_pTabPaintManager->SetAppearance(TKTabAppearance::Visio);
  m_pTabPaintManager->SetPosition(static_cast<int>(TKTabPosition::Top));
  m_nCaptionFontSpacing = 2;
  m_captionButtonStyle = TKCaptionButtonStyle::Office;
}

void CTKDockingPaneOffice2002VisioTheme::RefreshMetrics() {
  // The base class refreshes first; run afterwards, it could overwrite the two title colours set
  // below.
  CTKDockingPanePaintManager::RefreshMetrics();
  // The title draws in the button text colour, active or not.
  m_clrActiveCaptionText.SetStandardValue(GetColor(COLOR_BTNTEXT));
  m_clrNormalCaptionText.SetStandardValue(GetColor(COLOR_BTNTEXT));
}

void CTKDockingPaneOffice2002VisioTheme::AdjustCaptionRect(const CTKDockingPaneTabbedContainer* pPane, CRect& rc) {
  CTKDockingPanePaintManager::AdjustCaptionRect(pPane, rc);
  if (pPane->IsCaptionVertical())
    rc.left += kMargin;
  else
    rc.top += kMargin;
  rc.right -= kMargin;
  rc.bottom -= kMargin;
  if (!pPane->IsCaptionVisible()) rc.top += kMargin;
  // Without tabs one more pixel is given up on each side. DrawPane inflates the client by the same
  // pixel to draw its frame line there, so the two amounts must stay equal.
  if (!pPane->IsTabsVisible() && m_pTabPaintManager->GetPosition() != static_cast<int>(TKTabPosition::Bottom))
    rc.DeflateRect(1, 1);
}

void CTKDockingPaneOffice2002VisioTheme::DrawPane(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) {
  // Keeps the full pane rectangle, because rc loses its top row when a caption is drawn, while the
  // client area and the corners are worked out from the whole pane.
  const CRect rcPane = rc;
  pDC->FillSolidRect(rc, GetColor(IsCaptionActive(pPane) ? kActivePaneFace : kPaneFace));
  pDC->SetBkMode(TRANSPARENT);
  if (pPane->IsCaptionVisible()) {
    pDC->FillSolidRect(rc.left, rc.top, rc.Width(), 1, m_clrSplitterBackground);
    rc.top += 1;
    DrawCaption(pDC, pPane, rc);
  }
  // The client as the container lays it out: the caption's extra row
  // comes out of the margin below it.
  CRect rcClient = rcPane;
  AdjustCaptionRect(pPane, rcClient);
  if (pPane->IsTabsVisible()) {
    m_pTabPaintManager->RepositionTabControl(pPane, pDC, rcClient);
    m_pTabPaintManager->DrawTabControl(pPane, pDC, rcClient);
  } else if (m_pTabPaintManager->GetPosition() != static_cast<int>(TKTabPosition::Bottom)) {
    CRect rcFrame = rcClient;
    rcFrame.InflateRect(1, 1);
    Rectangle(pDC, rcFrame, m_pTabPaintManager->GetColorSet()->m_clrFrameBorder);
  }
  // The four corner pixels come last so that no earlier fill covers them. Right and bottom are
  // exclusive, so a pane 100 wide starting at 0 has its last column at 99.
  const COLORREF clrCorner = GetColor(kCorner);
  for (const CPoint& pt : {rcPane.TopLeft(), CPoint(rcPane.right - 1, rcPane.top),
                           CPoint(rcPane.left, rcPane.bottom - 1), CPoint(rcPane.right - 1, rcPane.bottom - 1)})
    pDC->FillSolidRect(pt.x, pt.y, 1, 1, clrCorner);
}

void CTKDockingPaneOffice2002VisioTheme::DrawCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) {
  const BOOL bVertical = pPane->IsCaptionVertical();
  const BOOL bActive = IsCaptionActive(pPane);
  // The caption's full depth: a height of 17 with margins of 2 and 3 gives 22. It is measured
  // across the caption, so it limits the width of a vertical one and the height of a horizontal
  // one.
  const int nDepth = m_nCaptionHeight + m_rcCaptionMargin.top + m_rcCaptionMargin.bottom;
  if (bVertical)
    rc.right = rc.left + nDepth;
  else
    rc.bottom = rc.top + nDepth;
  DrawCaptionButtons(pDC, pPane, rc, kOffice2002VisioBlack, kOffice2002VisioButtonSize, 0, bVertical);
  int nTitleEnd = 0;
  DrawCaptionTitle(pDC, pPane, rc, pPane->GetTitle(), bActive, bVertical, &nTitleEnd);
  const COLORREF clrGrip = GetColor(bActive ? COLOR_BTNTEXT : kInactiveGrip);
  // nTitleEnd is a position along the caption, y when vertical and x otherwise. A title ending at
  // 80 puts the grips at 90, and with the right end at 200 they are 110 long. A title that leaves
  // no room gets none.
  const int nStart = nTitleEnd + kGripGap;
  if (bVertical) {
    const int nMid = rc.CenterPoint().x;
    if (nStart < rc.bottom)
      for (int nOffset : kGripOffsets) pDC->FillSolidRect(nMid + nOffset, nStart, 1, rc.bottom - nStart, clrGrip);
  } else {
    const int nMid = rc.CenterPoint().y;
    if (nStart < rc.right)
      for (int nOffset : kGripOffsets) pDC->FillSolidRect(nStart, nMid + nOffset, rc.right - nStart, 1, clrGrip);
  }
}

// ---- floating frames ----

void CTKDockingPaneOffice2002VisioTheme::DrawFloatingFrame(CDC* pDC, CTKDockingPaneMiniWnd* pFrame, CRect rc) {
  // The same face colours as in FillFloatingCaption, so border and caption strip merge into one
  // surface.
  const COLORREF clrFace = GetColor(IsFloatingFrameActive(pFrame) ? kActivePaneFace : kPaneFace);
  DrawFloatingFrameBorder(
      pDC, rc, {clrFace, kOffice2002VisioBlack, GetColor(COLOR_3DHIGHLIGHT), GetColor(COLOR_3DSHADOW), clrFace});
  DrawFloatingCaption(pDC, pFrame, rc, CRect(0, 0, 0, 0));
}

void CTKDockingPaneOffice2002VisioTheme::FillFloatingCaption(CDC* pDC, CRect rcStrip, BOOL bActive) {
  pDC->FillSolidRect(rcStrip, GetColor(bActive ? kActivePaneFace : kPaneFace));
}

// Buttons, the title 4 pixels in, grip lines from 14 pixels after it to 4
// before the buttons, all in the text colour.
int CTKDockingPaneOffice2002VisioTheme::DrawCaptionPart(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc,
                                                        const CString& strTitle, BOOL, BOOL bVertical) {
  // The active flag is left unnamed because text, buttons and grips look the same in both states;
  // only the face behind them changes.
  const COLORREF clrText = GetColor(COLOR_BTNTEXT);
  DrawCaptionButtons(pDC, pOwner, rc, clrText, kOffice2002VisioButtonSize, 0, bVertical);
  CRect rcTitle = rc;
  rcTitle.left += kFloatingTitleInset;
  CFont* pOldFont = pDC->SelectObject(GetCaptionFont());
  pDC->SetTextColor(clrText);
  pDC->SetBkMode(TRANSPARENT);
  // DT_CALCRECT rewrites the rectangle it is given, so a copy is measured and rcTitle keeps the
  // full room for centring and the ellipsis.
  CRect rcMeasure = rcTitle;
  pDC->DrawText(strTitle, rcMeasure, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_CALCRECT);
  pDC->DrawText(strTitle, rcTitle, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  // The DC belongs to the caller, so its font is put back.
  pDC->SelectObject(pOldFont);
  const int nTitleWidth = strTitle.IsEmpty() ? 0 : rcMeasure.Width();
  // With rc from 0 to 200 and a title 60 wide the grips run from 4 + 60 + 14 = 78 to 196. The
  // measured width is that of the uncut title, so one long enough to be shortened pushes the start
  // past the end and no grips are drawn.
  const int nStart = rcTitle.left + nTitleWidth + kFloatingGripGap;
  const int nEnd = rc.right - kFloatingGripEndGap;
  const int nMid = rc.CenterPoint().y;
  if (nStart < nEnd)
    for (int nOffset : kGripOffsets) pDC->FillSolidRect(nStart, nMid + nOffset, nEnd - nStart, 1, clrText);
  return nTitleWidth;
}

}  // namespace TKDockingPanePaintThemes
