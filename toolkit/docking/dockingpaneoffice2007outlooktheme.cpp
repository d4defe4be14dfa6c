/*
 * Adds a heavier caption font and an outlined caption to the Office 2007 look. RefreshMetrics runs
 * the base for the colours and then replaces the font, unless the standard font is switched off.
 * DrawCaption paints gradient, outline and highlight in that order and leaves buttons and title to
 * the inherited DrawCaptionPart.
 */
#include "toolkit/docking/dockingpaneoffice2007outlooktheme.h"

#include <algorithm>
#include <iterator>

#include "platform/gdi/wingdi.h"
#include "platform/window/winuser.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/logfontface.h"
#include "toolkit/common/osversioninfo.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

namespace TKDockingPanePaintThemes {

namespace {

constexpr int kOffice2007OutlookFrame = 54;
constexpr LONG kOffice2007OutlookCaptionFontHeight = 20;
constexpr LONG kOffice2007OutlookBold = 700;
constexpr const char16_t* kPreferredFace = u"Segoe UI";
constexpr const char16_t* kFallbackFace = u"Arial";

}  // namespace

CTKDockingPaneOffice2007OutlookTheme::CTKDockingPaneOffice2007OutlookTheme() { m_nCaptionFontSpacing = 3; }

void CTKDockingPaneOffice2007OutlookTheme::RefreshMetrics() {
  CTKDockingPaneOffice2007Theme::RefreshMetrics();
  // With the standard font switched off, the caption font is left as it is.
  if (!m_bUseStandardFont) return;
  LOGFONT lf{};
  // Asks for the face it would use: the stored face name is another.
  const BOOL bPreferred = CTKDrawHelpers::FontExists(kPreferredFace);
  TKSetFaceName(&lf, CString(bPreferred ? kPreferredFace : kFallbackFace));
  // ClearType is requested just for the preferred face; with the fallback lfQuality stays 0, the
  // default quality.
  if (bPreferred && GetOSVersionInfo()->IsClearTypeQualityAvailable()) lf.lfQuality = CLEARTYPE_QUALITY;
  lf.lfWeight = kOffice2007OutlookBold;
  lf.lfHeight = kOffice2007OutlookCaptionFontHeight;
  SetCaptionFont(&lf, FALSE);
}

void CTKDockingPaneOffice2007OutlookTheme::DrawCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) {
  const BOOL bVertical = pPane->IsCaptionVertical();
  const BOOL bActive = IsCaptionActive(pPane);
  const CRect r = CaptionStrip(pPane, rc);
  FillCaptionGradientAcross(pDC, r, bActive, bVertical);
  const COLORREF clrFrame = GetColor(kOffice2007OutlookFrame);
  const COLORREF clrEdge = GetColor(COLOR_BTNHIGHLIGHT);
  pDC->FillSolidRect(r.left, r.top, r.Width(), 1, clrFrame);
  pDC->FillSolidRect(r.left, r.top, 1, r.Height(), clrFrame);
  // The outline has three sides: the far end is closed here, while the long side opposite the
  // first line stays open, the bottom of a horizontal caption or the right of a vertical one.
  if (bVertical)
    pDC->FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, clrFrame);
  else
    pDC->FillSolidRect(r.right - 1, r.top, 1, r.Height(), clrFrame);
  // The highlight lies one pixel inside the outline along the top and left, so it must not start
  // at the strip's own edge.
  pDC->FillSolidRect(r.left + 1, r.top + 1, r.Width() - 2, 1, clrEdge);
  pDC->FillSolidRect(r.left + 1, r.top + 1, 1, r.Height() - 2, clrEdge);

  DrawCaptionPart(pDC, pPane, r, pPane->GetTitle(), bActive, bVertical);
}

}  // namespace TKDockingPanePaintThemes
