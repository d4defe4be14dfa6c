/*
 * Paints captions, side panels and floating frames with gradients, and picks the colours for them.
 * RefreshMetrics starts from system colours and replaces most of them when FindScheme has a row
 * for the current colour scheme; the drawing methods then read the stored members and table
 * entries, so a refresh has to come before drawing. DrawCaption and DrawSidePanel paint their
 * background first and then call the virtual DrawCaptionPart, which adds buttons, dots and title.
 * Derived looks steer the result through the flags, the title inset and overrides of these steps.
 */
#include "toolkit/docking/dockingpaneoffice2003theme.h"

#include "platform/window/winuser.h"
#include "toolkit/docking/dockingpanebase.h"
#include "toolkit/docking/dockingpanesidepanel.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace TKDockingPanePaintThemes {

namespace {

// The window's share of the inactive caption's light end, per mille.
constexpr int kFacePerMille = 205;
constexpr int kOffice2003ButtonSize = 16;
constexpr int kOffice2003ButtonsEndInset = 4;
// The gripper dots: spacing, the room they take, the least caption depth.
constexpr int kDotStep = 4;
constexpr int kDotsRoom = 8;
// The strip must be deeper than this for dots to be drawn: 8 pixels give one dot, 7 give none.
constexpr int kDotsMinDepth = 7;
constexpr int kGripperWidth = 10;
// The floating frame's border colour (table entry).
constexpr int kFloatingFrame = 43;
// A side panel's caption strip is this much deeper than the caption.
constexpr int kSidePanelCaptionExtra = 2;

// The colours of the blue, olive and silver schemes: the inactive
// caption, the splitter's face and the table entries the look overrides.
struct SchemeColors {
  TKColorScheme scheme;
  COLORREF inactiveLight, inactiveDark;
  float fInactiveFactor;
  COLORREF splitterBackground;
  // Table entry 30; the entries shared with the bars' look come from
  // TKSchemeTableEntriesOf.
  COLORREF c30;
};
constexpr SchemeColors kSchemes[] = {
    {TKColorScheme::LunaBlue, RGB(221, 236, 254), RGB(129, 169, 226), 0.75f, RGB(216, 231, 252), RGB(158, 190, 245)},
    {TKColorScheme::LunaOlive, RGB(244, 247, 222), RGB(183, 198, 145), 0.3f, RGB(226, 231, 191), RGB(217, 217, 167)},
    {TKColorScheme::LunaSilver, RGB(249, 249, 255), RGB(156, 155, 183), 0.75f, RGB(223, 223, 234), RGB(215, 215, 229)},
};
constexpr COLORREF kSchemeActiveLight = RGB(255, 213, 140);
constexpr COLORREF kSchemeActiveDark = RGB(255, 166, 76);

// Returns a row of the static table, or nullptr for a scheme without one, in which case the
// callers keep what they have. The row's own scheme field can differ from the argument: Royale
// yields the LunaBlue row, so callers pass on pScheme->scheme rather than the scheme they asked
// for.
const SchemeColors* FindScheme(TKColorScheme scheme) {
  // Royale and Aero take the blue scheme's colours.
  if (scheme == TKColorScheme::Royale || scheme == TKColorScheme::Aero) scheme = TKColorScheme::LunaBlue;
  for (const SchemeColors& row : kSchemes)
    if (row.scheme == scheme) return &row;
  return nullptr;
}

}  // namespace

CTKDockingPaneOffice2003Theme::CTKDockingPaneOffice2003Theme() {
  m_bBoldCaptionFont = TRUE;
  m_bCaptionGripperDots = TRUE;
  m_bRoundedCaption = TRUE;
  m_nCaptionFontSpacing = 7;
  m_captionButtonStyle = TKCaptionButtonStyle::Office;
  // Container tabs and side panel tabs have separate paint managers, so both need the same
  // settings. A derived constructor runs after this one and can set another appearance.
  for (CTKTabPaintManager* pTabs : {m_pTabPaintManager.get(), m_pPanelPaintManager.get()}) {
    pTabs->SetAppearance(TKTabAppearance::PropertyPageFlat);
    pTabs->SetColor(TKTabColorSet::Office2003);
    pTabs->m_bHotTracking = TRUE;
  }
}

BOOL CTKDockingPaneOffice2003Theme::SetSchemeEntries(TKColorScheme scheme) {
  const SchemeColors* pScheme = FindScheme(scheme);
  if (!pScheme) return FALSE;
  const int nEntry30 = 30;
  SetColors(1, &nEntry30, &pScheme->c30);
  // Looked up by the row's scheme, not the argument, so that Royale and Aero get the blue entries
  // here too. The result is used without a test, so a scheme added to kSchemes also needs shared
  // entries.
  const TKSchemeTableEntries* pShared = TKSchemeTableEntriesOf(pScheme->scheme);
  SetColors(TKSchemeTableEntries::kCount, TKSchemeTableEntries::kIndexes, pShared->colors);
  return TRUE;
}

// Works in layers, later ones overwriting earlier ones: the base's metrics, captions from system
// colours, flat captions for a low resolution display, then the scheme's row. Changing the order
// changes which layer wins.
void CTKDockingPaneOffice2003Theme::RefreshMetrics() {
  CTKDockingPaneVisualStudio2003Theme::RefreshMetrics();
  const COLORREF clrFace = GetColor(COLOR_BTNFACE);
  m_clrNormalCaption.SetStandardColors(BlendPerMille(clrFace, GetColor(COLOR_WINDOW), kFacePerMille), clrFace);
  m_clrNormalCaptionText.SetStandardValue(GetColor(COLOR_BTNTEXT));
  m_clrActiveCaption.SetStandardColor(GetColor(36));
  m_clrActiveCaptionText.SetStandardValue(GetColor(COLOR_BTNTEXT));
  // Cleared on every refresh, because the scheme may have changed since the last one; it becomes
  // TRUE again below if a row is found. Derived looks read or replace it after calling this
  // method.
  m_bLunaColors = FALSE;
  // Flat colours replace the gradients here. There is no return, so a scheme row found below still
  // sets its own caption gradients.
  if (CTKColorManager::IsLowResolution()) {
    m_clrNormalCaption.SetStandardColor(GetColor(COLOR_BTNFACE));
    m_clrActiveCaption.SetStandardColor(GetColor(COLOR_HIGHLIGHT));
    m_clrActiveCaptionText.SetStandardValue(GetColor(COLOR_HIGHLIGHTTEXT));
  }

  const SchemeColors* pScheme = FindScheme(GetCurrentColorScheme());
  // Without a row the system colours set above stay, and m_bLunaColors stays FALSE.
  if (!pScheme) return;
  m_clrNormalCaption.SetStandardColors(pScheme->inactiveLight, pScheme->inactiveDark, pScheme->fInactiveFactor);
  m_clrSplitterBackground.SetStandardValue(pScheme->splitterBackground);
  // The splitter's dark colour is the colour manager's own, not the table's.
  m_clrSplitter.SetStandardValue(GetColorManager()->GetColor(38));
  SetSchemeEntries(pScheme->scheme);
  m_bLunaColors = TRUE;
  m_clrActiveCaption.SetStandardColors(kSchemeActiveLight, kSchemeActiveDark);
  m_clrSplitterGradient.SetStandardFrom(GetColorManager()->GetGradientColor(0));
}

CRect CTKDockingPaneOffice2003Theme::GetCaptionGripperRect(const CTKDockingPaneTabbedContainer* /*pPane*/) {
  return CRect(0, 0, kGripperWidth, m_nCaptionHeight);
}

// Works on a copy of the rectangle and changes one edge, so the strip keeps the full length of the
// container's side. A caption height of 17 gives a strip 20 deep.
CRect CTKDockingPaneOffice2003Theme::CaptionStrip(const CTKDockingPaneTabbedContainer* pPane, CRect rc) const {
  if (pPane->IsCaptionVertical())
    rc.right = rc.left + m_nCaptionHeight + 3;
  else
    rc.bottom = rc.top + m_nCaptionHeight + 3;
  return rc;
}

void CTKDockingPaneOffice2003Theme::FillCaptionGradient(CDC* pDC, CRect rc, BOOL bActive, BOOL bVertical) {
  // TRUE runs the gradient from left to right, FALSE from top to bottom, so the colours change
  // along the caption's length in both orientations.
  FillGradient(pDC, rc, bActive ? m_clrActiveCaption : m_clrNormalCaption, !bVertical);
}

void CTKDockingPaneOffice2003Theme::DrawCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) {
  const BOOL bVertical = pPane->IsCaptionVertical();
  const BOOL bActive = IsCaptionActive(pPane);
  CRect rcCaption = CaptionStrip(pPane, rc);
  if (m_bRoundedCaption) {
    // Painted under the whole strip first, so that the four corner pixels left out of the
    // gradient, and the one-pixel line given up at the top or left, show the splitter's colour.
    pDC->FillSolidRect(rcCaption, m_clrSplitterBackground);
    if (bVertical)
      rcCaption.left += 1;
    else
      rcCaption.top += 1;
    // The corner exclusions must be undone before DrawCaptionPart runs, or they would also clip
    // the buttons and the title.
    const int nSaved = pDC->SaveDC();
    pDC->ExcludeClipRect(rcCaption.left, rcCaption.top, rcCaption.left + 1, rcCaption.top + 1);
    pDC->ExcludeClipRect(rcCaption.right - 1, rcCaption.top, rcCaption.right, rcCaption.top + 1);
    pDC->ExcludeClipRect(rcCaption.left, rcCaption.bottom - 1, rcCaption.left + 1, rcCaption.bottom);
    // Right and bottom lie just outside a CRect, so the last pixel is at right - 1 and bottom - 1.
    pDC->ExcludeClipRect(rcCaption.right - 1, rcCaption.bottom - 1, rcCaption.right, rcCaption.bottom);
    FillCaptionGradient(pDC, rcCaption, bActive, bVertical);
    pDC->RestoreDC(nSaved);
  } else {
    FillCaptionGradient(pDC, rcCaption, bActive, bVertical);
    // The outline covers the left, top and right sides; the bottom stays open. It goes over the
    // gradient, which would otherwise hide it.
    const COLORREF clrFrame = GetColor(54);
    pDC->FillSolidRect(rcCaption.left, rcCaption.top, 1, rcCaption.Height(), clrFrame);
    pDC->FillSolidRect(rcCaption.left, rcCaption.top, rcCaption.Width(), 1, clrFrame);
    pDC->FillSolidRect(rcCaption.right - 1, rcCaption.top, 1, rcCaption.Height(), clrFrame);
  }
  DrawCaptionPart(pDC, pPane, rcCaption, pPane->GetTitle(), bActive, bVertical);
}

// Draws into whatever strip it is given, so containers and side panels share it. The rectangle is
// a copy that shrinks step by step: the end inset first, then the room for the dots, then the
// title's inset. The result is that of DrawCaptionTitle.
int CTKDockingPaneOffice2003Theme::DrawCaptionPart(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc,
                                                   const CString& strTitle, BOOL bActive, BOOL bVertical) {
  const COLORREF clrText = bActive ? m_clrActiveCaptionText : m_clrNormalCaptionText;
  // The inset stays in force for the title as well, since the same rectangle is passed on.
  if (bVertical)
    rc.bottom -= kOffice2003ButtonsEndInset;
  else
    rc.right -= kOffice2003ButtonsEndInset;
  DrawCaptionButtons(pDC, pOwner, rc, clrText, kOffice2003ButtonSize, 0, bVertical);

  // The depth is measured across the caption, so it is the width when the caption is vertical.
  const int nDepth = bVertical ? rc.Width() : rc.Height();
  if (m_bCaptionGripperDots && nDepth > kDotsMinDepth) {
    const COLORREF clrLight = GetColor(COLOR_WINDOW);
    const COLORREF clrDark = GetColor(38);
    if (bVertical) {
      // The same column of dots as below with the axes swapped: it runs across the strip's width,
      // near its top.
      for (int x = rc.left + 3; x + 2 <= rc.right - 2; x += kDotStep) {
        pDC->FillSolidRect(x, rc.top + 4, 2, 2, clrLight);
        pDC->FillSolidRect(x - 1, rc.top + 3, 2, 2, clrDark);
      }
      rc.top += kDotsRoom;
    } else {
      // Dots are placed while they end at least 2 pixels above the bottom. In a strip from 0 to 20
      // they start at 3, 7, 11 and 15; one at 19 would not fit.
      for (int y = rc.top + 3; y + 2 <= rc.bottom - 2; y += kDotStep) {
        // The light square goes first and the dark one, a pixel up and to the left, covers one of
        // its four pixels. The other three stay visible as a highlight; in the reverse order the
        // light square would cut into the dark one.
        pDC->FillSolidRect(rc.left + 4, y, 2, 2, clrLight);
        pDC->FillSolidRect(rc.left + 3, y - 1, 2, 2, clrDark);
      }
      rc.left += kDotsRoom;
    }
  }
  // The shared title drawing insets by 4 along; this look by its own.
  if (bVertical)
    rc.top += m_nTitleInset - 4;
  else
    rc.left += m_nTitleInset - 4;
  // With the default inset of 6 the title starts 8 + 2 + 4 = 14 pixels into a horizontal strip
  // with dots, and 2 + 4 = 6 pixels into one without.
  return DrawCaptionTitle(pDC, pOwner, rc, strTitle, bActive, bVertical);
}

// ---- side panels ----

CRect CTKDockingPaneOffice2003Theme::GetSidePanelCaptionRect(const CTKDockingPaneSidePanel* pPanel) {
  CRect rc = CTKDockingPaneVisualStudio2003Theme::GetSidePanelCaptionRect(pPanel);
  // The extra depth is added on the edge facing away from the panel's side: a left panel's strip
  // grows to the right, a bottom panel's upwards. The default case handles the top.
  switch (pPanel->GetDirection()) {
    case TKDockingDirection::Left: rc.right += kSidePanelCaptionExtra; break;
    case TKDockingDirection::Right: rc.left -= kSidePanelCaptionExtra; break;
    case TKDockingDirection::Bottom: rc.top -= kSidePanelCaptionExtra; break;
    default: rc.bottom += kSidePanelCaptionExtra; break;
  }
  return rc;
}

void CTKDockingPaneOffice2003Theme::DrawSidePanel(CDC* pDC, CTKDockingPaneSidePanel* pPanel, CRect rc) {
  const BOOL bActive = IsSidePanelActive(pPanel);
  const BOOL bVertical = IsSidePanelVertical(pPanel);
  // The order matters: the fill covers the whole panel, the frame goes on top of it, and the
  // caption strip is painted last.
  pDC->FillSolidRect(rc, bActive ? m_clrActiveCaption.clrDark : m_clrNormalCaption.clrDark);
  Rectangle(pDC, rc, GetColor(COLOR_WINDOWFRAME));
  const CRect rcCaption = GetSidePanelCaptionRect(pPanel);
  // Left to right on every side: across a left or right panel's strip.
  FillGradient(pDC, rcCaption, bActive ? m_clrActiveCaption : m_clrNormalCaption, TRUE);
  // Keeps the title's text from painting a solid background box over the gradient.
  pDC->SetBkMode(TRANSPARENT);
  DrawCaptionPart(pDC, pPanel, rcCaption, pPanel->GetTitle(), bActive, bVertical);
}

// ---- floating frames ----

void CTKDockingPaneOffice2003Theme::DrawFloatingFrame(CDC* pDC, CTKDockingPaneMiniWnd* pFrame, CRect rc) {
  const COLORREF clrFrame = GetColor(kFloatingFrame);
  // Drawn before the outer edge below, whose lines replace the border's outermost pixels except at
  // the corners.
  DrawFloatingFrameBorder(pDC, rc, {clrFrame, clrFrame, clrFrame, clrFrame, clrFrame});
  // The outer edge without its corner pixels.
  const COLORREF clrDark = m_clrSplitter;
  const int w = rc.Width(), h = rc.Height();
  // The lines start one pixel in and are 2 shorter than the side: on a frame 100 wide the top line
  // covers pixels 1 to 98.
  pDC->FillSolidRect(rc.left + 1, rc.top, w - 2, 1, clrDark);
  pDC->FillSolidRect(rc.left + 1, rc.bottom - 1, w - 2, 1, clrDark);
  pDC->FillSolidRect(rc.left, rc.top + 1, 1, h - 2, clrDark);
  pDC->FillSolidRect(rc.right - 1, rc.top + 1, 1, h - 2, clrDark);
  DrawFloatingCaption(pDC, pFrame, rc, CRect(0, 0, 0, 0));
}

void CTKDockingPaneOffice2003Theme::FillFloatingCaption(CDC* pDC, CRect rcStrip, BOOL bActive) {
  FillGradient(pDC, rcStrip, bActive ? m_clrActiveCaption : m_clrNormalCaption, TRUE);
  const COLORREF clrDark = m_clrSplitter;
  // Set after the gradient, which would otherwise paint over these two corner pixels.
  pDC->SetPixel(rcStrip.left, rcStrip.bottom - 1, clrDark);
  pDC->SetPixel(rcStrip.right - 1, rcStrip.bottom - 1, clrDark);
}

}  // namespace TKDockingPanePaintThemes
