/*
 * Draws docking pane captions either as a solid or gradient bar or, when inactive, as a thin
 * outline, and sets up the tabs to match. The constructor fixes the shapes and sizes, while
 * RefreshMetrics reads the system colours and has to run before drawing and again when those
 * colours change. DrawCaptionPart then paints background, buttons and title in that order. The
 * glyph colour answered by FillCaptionBackground goes on to the buttons, so a derived look can
 * change fill and glyphs together by overriding that one method.
 */
#include "toolkit/docking/dockingpanevisualstudio2003theme.h"

#include "platform/window/winuser.h"
#include "toolkit/docking/dockingpanebase.h"

namespace TKDockingPanePaintThemes {

namespace {

constexpr int kVisualStudio2003ButtonGap = 2;
constexpr int kVisualStudio2003ButtonsEndInset = 2;

// The caption colours by colour-table index: gradients light to dark.
struct VisualStudio2003CaptionColors {
  // Holds system colour indexes and not colours, so each refresh picks up the user's current
  // settings.
  int nActiveLight, nActiveDark, nInactiveLight, nInactiveDark, nActiveText, nInactiveText;
};
constexpr VisualStudio2003CaptionColors kCaption = {COLOR_ACTIVECAPTION,   COLOR_GRADIENTACTIVECAPTION,
                                    COLOR_INACTIVECAPTION, COLOR_GRADIENTINACTIVECAPTION,
                                    COLOR_CAPTIONTEXT,     COLOR_BTNTEXT};

}  // namespace

void CTKDockingPaneVisualStudio2003Theme::COfficePanelColorSet::RefreshMetrics() {
  // The base sets its own text colours, so it must run before the two replacements below.
  CTKTabPaintManager::CColorSetVisualStudio2003::RefreshMetrics();
  if (OwnerAppearance() != TKTabAppearance::Flat) return;
  m_clrNormalText.SetStandardValue(GetSysColor(COLOR_3DDKSHADOW));
  m_clrSelectedText.SetStandardValue(GetSysColor(COLOR_3DDKSHADOW));
}

// The color set is given after the appearance, on which COfficePanelColorSet's refresh depends: it
// changes the text only for flat tabs.
CTKDockingPaneVisualStudio2003Theme::CTKDockingPaneVisualStudio2003Theme() {
  m_pPanelPaintManager->SetAppearance(TKTabAppearance::Flat);
  m_pPanelPaintManager->SetColorSet(std::make_unique<COfficePanelColorSet>());
  m_pTabPaintManager->SetAppearance(TKTabAppearance::VisualStudio);
  m_bGradientCaption = FALSE;
  m_bBoldCaptionFont = FALSE;
  m_nCaptionButtonSize = 14;
}

void CTKDockingPaneVisualStudio2003Theme::RefreshMetrics() {
  CTKDockingPaneGripperedTheme::RefreshMetrics();
  const VisualStudio2003CaptionColors& c = kCaption;
  // With m_bGradientCaption off, only the light value of the active pair is painted.
  m_clrActiveCaption.SetStandardColors(GetColor(c.nActiveLight), GetColor(c.nActiveDark));
  m_clrNormalCaption.SetStandardColors(GetColor(c.nInactiveLight), GetColor(c.nInactiveDark));
  m_clrActiveCaptionText.SetStandardValue(GetColor(c.nActiveText));
  m_clrNormalCaptionText.SetStandardValue(GetColor(c.nInactiveText));
}

// The background takes the full rectangle; only then is the end pulled in by 2 pixels, to the
// right or, for a vertical caption, at the bottom, so the buttons keep off the edge.
int CTKDockingPaneVisualStudio2003Theme::DrawCaptionPart(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc,
                                                         const CString& strTitle, BOOL bActive, BOOL bVertical) {
  const COLORREF clrGlyph = FillCaptionBackground(pDC, pOwner, rc, bActive, bVertical);
  if (bVertical)
    rc.bottom -= kVisualStudio2003ButtonsEndInset;
  else
    rc.right -= kVisualStudio2003ButtonsEndInset;
  DrawCaptionButtons(pDC, pOwner, rc, clrGlyph, m_nCaptionButtonSize, kVisualStudio2003ButtonGap, bVertical);
  return DrawCaptionTitle(pDC, pOwner, rc, strTitle, bActive, bVertical);
}

// An inactive caption without gradient gets no fill, only the outline, and in a side panel nothing
// at all. What lies beneath must therefore be painted already.
COLORREF CTKDockingPaneVisualStudio2003Theme::FillCaptionBackground(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc,
                                                                    BOOL bActive, BOOL bVertical) {
  if (m_bGradientCaption) {
    FillGradient(pDC, rc, bActive ? m_clrActiveCaption : m_clrNormalCaption, !bVertical);
  } else if (bActive) {
    pDC->FillSolidRect(rc, m_clrActiveCaption.clrLight);
  } else if (pOwner->GetType() != TKDockingPaneType::SidePanel) {
    // An outline with its corner pixels left out.
    const COLORREF clr = GetColor(tkdock::kCaptionOutline);
    // For a rectangle from (0, 0) to (100, 20) the top line covers x 1 to 98 and the left line y 1
    // to 18, so pixel (0, 0) stays free.
    pDC->FillSolidRect(rc.left + 1, rc.top, rc.Width() - 2, 1, clr);
    pDC->FillSolidRect(rc.left + 1, rc.bottom - 1, rc.Width() - 2, 1, clr);
    pDC->FillSolidRect(rc.left, rc.top + 1, 1, rc.Height() - 2, clr);
    pDC->FillSolidRect(rc.right - 1, rc.top + 1, 1, rc.Height() - 2, clr);
  }
  return bActive ? m_clrActiveCaptionText : m_clrNormalCaptionText;
}

}  // namespace TKDockingPanePaintThemes
