/*
 * Paints pane captions as gradients with a one-pixel frame on three sides. RefreshMetrics starts
 * from the base look, puts the system caption colours over it and then, if the colour manager
 * reports a scheme from the table, that scheme's colours. FillCaptionBackground only reads what
 * RefreshMetrics stored, so the metrics have to be refreshed before a caption is painted.
 */
#include "toolkit/docking/dockingpanevisualstudio2005beta2theme.h"

#include "platform/window/winuser.h"
#include "toolkit/docking/dockingpanebase.h"

namespace TKDockingPanePaintThemes {

namespace {

constexpr COLORREF kBeta2Black = RGB(0, 0, 0);
constexpr COLORREF kKeep = CTKPaintManagerColor::kNone;

// The captions under the colour manager's schemes (kKeep: keep the frame).
struct CaptionScheme {
  TKColorScheme nScheme;
  COLORREF inactive, activeLight, activeDark, frame;
};
constexpr CaptionScheme kBeta2Schemes[] = {
    {TKColorScheme::LunaBlue, RGB(204, 199, 186), RGB(59, 128, 237), RGB(49, 106, 197), kKeep},
    {TKColorScheme::LunaOlive, RGB(204, 199, 186), RGB(182, 195, 146), RGB(145, 160, 117), kKeep},
    {TKColorScheme::LunaSilver, RGB(240, 240, 245), RGB(211, 212, 221), RGB(166, 165, 191), RGB(145, 155, 156)},
};

}  // namespace

CTKDockingPaneVisualStudio2005Beta2Theme::CTKDockingPaneVisualStudio2005Beta2Theme() {
  for (CTKTabPaintManager* pTabs : {m_pTabPaintManager.get(), m_pPanelPaintManager.get()}) {
    pTabs->SetAppearance(TKTabAppearance::VisualStudio2005);
    pTabs->SetColorSet(std::make_unique<CColorSetVisualStudio2005>(TRUE));
  }
}

void CTKDockingPaneVisualStudio2005Beta2Theme::RefreshMetrics() {
  // Runs first so that the caption colours set below are the ones that last.
  CTKDockingPaneVisualStudio2005Beta1Theme::RefreshMetrics();
  m_clrNormalCaption.SetStandardColor(GetColor(COLOR_INACTIVECAPTION));
  m_clrActiveCaption.SetStandardColor(GetColor(COLOR_ACTIVECAPTION));
  m_clrFrame = GetColor(COLOR_BTNSHADOW);
  const TKColorScheme nScheme = GetColorManager()->GetCurrentTheme();
  // A scheme without a row keeps the system colours set above. LunaBlue, for example, changes the
  // captions and the inactive text but leaves the frame at COLOR_BTNSHADOW.
  for (const CaptionScheme& s : kBeta2Schemes) {
    if (s.nScheme != nScheme) continue;
    m_clrNormalCaption.SetStandardColor(s.inactive);
    m_clrActiveCaption.SetStandardColors(s.activeLight, s.activeDark);
    if (s.frame != kKeep) m_clrFrame = s.frame;
    m_clrNormalCaptionText.SetStandardValue(kBeta2Black);
  }
}

COLORREF CTKDockingPaneVisualStudio2005Beta2Theme::FillCaptionBackground(CDC* pDC, CTKDockingPaneBase* pOwner,
                                                                        CRect rc, BOOL bActive, BOOL bVertical) {
  // The gradient runs along the caption: left to right, or top to bottom when vertical.
  FillGradient(pDC, rc, bActive ? m_clrActiveCaption : m_clrNormalCaption, !bVertical);
  if (pOwner->GetType() != TKDockingPaneType::SidePanel) {
    // Three sides: all but the one toward the pane.
    pDC->FillSolidRect(rc.left, rc.top, 1, rc.Height(), m_clrFrame);
    pDC->FillSolidRect(rc.left, rc.top, rc.Width(), 1, m_clrFrame);
    // A vertical caption leaves its right side open, a horizontal one its bottom.
    if (bVertical)
      pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, m_clrFrame);
    else
      pDC->FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), m_clrFrame);
  }
  return bActive ? m_clrActiveCaptionText : m_clrNormalCaptionText;
}

}  // namespace TKDockingPanePaintThemes
