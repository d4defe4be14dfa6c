/*
 * Draws panes inset inside a margin and a thin border, with flat captions, in one of two styles
 * chosen by the theme package. RefreshMetrics takes the Office 2003 values as defaults, overlays
 * the package's colours and sets the splitter sizes for the style. AdjustClientRect and DrawPane
 * apply the same inset under the same condition, a visible caption, and must stay in step or the
 * contents would cover the border. DrawCaption and DrawCaptionPart replace the inherited versions
 * with simpler ones that draw no dots or outline.
 */
#include "toolkit/docking/dockingpaneoffice2007wordtheme.h"

#include "platform/window/winuser.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace TKDockingPanePaintThemes {

namespace {

constexpr COLORREF kOffice2007WordBlack = RGB(0, 0, 0);
constexpr int kOffice2007WordButtonSize = 16;
// The pane's frame lies this far in; the caption and tabs inside it.
constexpr int kPaneInset = 3;
// One less than kPaneInset, so the one-pixel border sits directly outside the inset contents.
constexpr int kFrameInset = 2;
// The bars: real ones in the 2010 style, else the panes' margins.
constexpr int kSplitterSize2010 = 4;
constexpr int kSplitterGap2010 = 0;
constexpr int kSplitterSize2007 = 0;
constexpr int kSplitterGap2007 = 2;
// Table entries the look takes from the package.
constexpr int kPaneSplitter = 54;
constexpr int kPaneBackground = 51;
constexpr int kPaneBorder = 38;
constexpr int kOffice2007WordPopupBorder = 43;
constexpr int kSelectedBorder = 36;
constexpr int kSelected = 35;
constexpr int kPressedBorder = 53;
constexpr int kPressed = 37;

constexpr LPCTSTR kOffice2007WordDocking = _T("DockingPane");
constexpr LPCTSTR kOffice2007WordWindow = _T("Window");

// Table entries from the package; a key the package lacks keeps the entry.
constexpr TKDockingPackageColor kOffice2007WordEntries[] = {
    {kPaneSplitter, kOffice2007WordDocking, _T("WordSplitter")},
    {kPaneBackground, kOffice2007WordDocking, _T("WordPaneBackground")},
    {kPaneBorder, kOffice2007WordDocking, _T("WordPaneBorder")},
    {kOffice2007WordPopupBorder, kOffice2007WordDocking, _T("WordSplitter")},
    {COLOR_BTNHIGHLIGHT, kOffice2007WordWindow, _T("EdgeHighLightColor")},
    {kSelectedBorder, kOffice2007WordWindow, _T("HighlightSelectedBorder")},
    {kSelected, kOffice2007WordWindow, _T("HighlightSelected")},
    {kPressedBorder, kOffice2007WordWindow, _T("HighlightPressedBorder")},
    {kPressed, kOffice2007WordWindow, _T("HighlightPressed")},
};

}  // namespace

CTKDockingPaneOffice2007WordTheme::CTKDockingPaneOffice2007WordTheme() {
  m_bCaptionGripperDots = FALSE;
  m_bRoundedCaption = FALSE;
  m_nSplitterStyle = 0;
  m_nCaptionFontSpacing = 2;
  // These sizes are the 2007 style's; RefreshMetrics sets them again once it knows the style.
  m_nSplitterSize = kSplitterSize2007;
  m_nCaptionSplitterGap = kSplitterGap2007;
  // Two less than the 4 pixels the shared title drawing adds, so DrawCaptionPart moves the title
  // back by 2.
  m_nTitleInset = 2;
  for (CTKTabPaintManager* pTabs : {m_pTabPaintManager.get(), m_pPanelPaintManager.get()}) {
    pTabs->SetAppearance(TKTabAppearance::PropertyPageAccess2007);
    pTabs->m_bHotTracking = TRUE;
  }
}

void CTKDockingPaneOffice2007WordTheme::RefreshMetrics() {
  // Must run first: it supplies the defaults for the reads below, and it would overwrite any
  // values set before it.
  CTKDockingPaneOffice2003Theme::RefreshMetrics();
  CTKResourceImages* pImages = GetResourceImages();
  const BOOL bPackage = pImages && pImages->IsLoaded();

  // Every value read from the package defaults to what the Office 2003
  // look left there: a package without a key keeps a drawable colour.
  m_bOffice2010Style = bPackage && pImages->GetIniInt(kOffice2007WordDocking, _T("Office2010Style"), 0) != 0;
  ReadPackageColors(pImages, kOffice2007WordEntries);
  const int blackIndexes[] = {tkdock::kOfficeHotGlyph, tkdock::kOfficePressedGlyph};
  const COLORREF blacks[] = {kOffice2007WordBlack, kOffice2007WordBlack};
  SetColors(2, blackIndexes, blacks);
  // The base may have set this to TRUE for a known scheme; this look clears it in every case.
  m_bLunaColors = FALSE;

  // Falls back to the given default both without a package and, through GetIniColor, for a key the
  // package lacks.
  auto read = [&](LPCTSTR key, COLORREF clrDefault) {
    return bPackage ? pImages->GetIniColor(kOffice2007WordDocking, key, clrDefault) : clrDefault;
  };
  // Read before m_clrSplitterBackground is overwritten, since the value the base left there is the
  // default.
  const COLORREF clrSplitter = read(_T("WordSplitter"), m_clrSplitterBackground);
  m_clrSplitterGradient.SetStandardColor(clrSplitter);
  m_clrSplitterBackground.SetStandardValue(clrSplitter);
  // Captions are one flat colour here, so without a key the light end of the base's gradient
  // stands in for the whole gradient.
  m_clrNormalCaption.SetStandardColor(read(_T("WordNormalCaption"), m_clrNormalCaption.clrLight));
  m_clrActiveCaption.SetStandardColor(read(_T("WordActiveCaption"), m_clrActiveCaption.clrLight));
  m_clrNormalCaptionText.SetStandardValue(read(_T("WordCaptionText"), m_clrNormalCaptionText));
  m_clrActiveCaptionText.SetStandardValue(read(_T("WordCaptionText"), m_clrActiveCaptionText));
  // Follows the caption text assignment above, so it takes the package's colour when there is one.
  m_clrSplitter.SetStandardValue(m_clrNormalCaptionText);

  // Both branches set both sizes, because a refresh after a change of package can switch the style
  // in either direction.
  if (m_bOffice2010Style) {
    m_nSplitterSize = kSplitterSize2010;
    m_nCaptionSplitterGap = kSplitterGap2010;
    // ReadPackageColors has just filled this entry with the splitter colour, so the 2010 value
    // must be written after it. The inherited DrawFloatingFrame uses the same entry, 43, for its
    // border.
    const int index = kOffice2007WordPopupBorder;
    const COLORREF clr = GetColor(kPaneBorder);
    SetColors(1, &index, &clr);
  } else {
    m_nSplitterSize = kSplitterSize2007;
    m_nCaptionSplitterGap = kSplitterGap2007;
  }
}

void CTKDockingPaneOffice2007WordTheme::AdjustClientRect(CTKDockingPaneTabbedContainer* pPane, CRect& rect,
                                                         BOOL bReposition) {
  // Shrinks the rectangle before the base divides it up, so that caption, tabs and client all move
  // in: 0, 0, 200, 100 becomes 3, 3, 197, 97. Without a caption the pane keeps its full area.
  if (pPane->IsCaptionVisible()) rect.DeflateRect(kPaneInset, kPaneInset);
  CTKDockingPaneOffice2003Theme::AdjustClientRect(pPane, rect, bReposition);
}

void CTKDockingPaneOffice2007WordTheme::DrawPane(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) {
  // The frame and the inset follow the client rectangle, which moves in
  // only under a caption.
  if (pPane->IsCaptionVisible()) {
    // Inside the inset the pane's own drawing fills everything: the margin
    // and the frame are drawn around it only.
    CRect rcInside = rc;
    rcInside.DeflateRect(kPaneInset, kPaneInset);
    const int nSaved = pDC->SaveDC();
    // Protects the inside from the fills below, so it isn't painted twice.
    pDC->ExcludeClipRect(rcInside);
    const COLORREF clrBorder = GetColor(kPaneBorder);
    if (m_bOffice2010Style) {
      pDC->FillSolidRect(rc, GetColor(kPaneBackground));
      // In this style the border runs along the pane's outermost pixels and the background colour
      // fills the margin inside it.
      Rectangle(pDC, rc, clrBorder);
    } else {
      pDC->FillSolidRect(rc, GetColor(kPaneSplitter));
      const int w = rc.Width(), h = rc.Height();
      const int x = rc.left, y = rc.top;
      // The four lines stop short of the corners, which keep the margin's colour. For a pane 100
      // by 50 at the origin, the top line is at y = 2 from x = 3 to 96, the left at x = 2, the
      // right at x = 97 and the bottom at y = 47.
      pDC->FillSolidRect(x + kPaneInset, y + kFrameInset, w - 2 * kPaneInset, 1, clrBorder);
      pDC->FillSolidRect(x + kFrameInset, y + kPaneInset, 1, h - 2 * kPaneInset, clrBorder);
      pDC->FillSolidRect(x + w - kPaneInset, y + kPaneInset, 1, h - 2 * kPaneInset, clrBorder);
      pDC->FillSolidRect(x + kPaneInset, y + h - kPaneInset, w - 2 * kPaneInset, 1, clrBorder);
    }
    // Has to come before the base's DrawPane, whose output would otherwise be clipped away by the
    // exclusion.
    pDC->RestoreDC(nSaved);
    rc = rcInside;
  }
  CTKDockingPaneOffice2003Theme::DrawPane(pDC, pPane, rc);
}

void CTKDockingPaneOffice2007WordTheme::DrawCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) {
  const BOOL bVertical = pPane->IsCaptionVertical();
  const BOOL bActive = IsCaptionActive(pPane);
  const CRect rcCaption = CaptionStrip(pPane, rc);
  // The colours are flat after RefreshMetrics, so the direction of the gradient makes no visible
  // difference.
  FillCaptionGradient(pDC, rcCaption, bActive, bVertical);
  DrawCaptionPart(pDC, pPane, rcCaption, pPane->GetTitle(), bActive, bVertical);
}

int CTKDockingPaneOffice2007WordTheme::DrawCaptionPart(CDC* pDC, CTKDockingPaneBase* pOwner, CRect rc,
                                                       const CString& strTitle, BOOL bActive, BOOL bVertical) {
  // The buttons get the full strip, without the 4-pixel inset the Office 2003 look keeps at the
  // end.
  DrawCaptionButtons(pDC, pOwner, rc, bActive ? m_clrActiveCaptionText : m_clrNormalCaptionText,
                     kOffice2007WordButtonSize, 0, bVertical);
  // With m_nTitleInset at 2 this moves the start back by 2 pixels, so after the shared inset of 4
  // the title begins 2 pixels into the strip.
  if (bVertical)
    rc.top += m_nTitleInset - 4;
  else
    rc.left += m_nTitleInset - 4;
  return DrawCaptionTitle(pDC, pOwner, rc, strTitle, bActive, bVertical);
}

}  // namespace TKDockingPanePaintThemes
