/*
 * Fills the Office 2003 look's colour members and table entries from built-in values and then from
 * the loaded theme package, and paints captions with a gradient across their depth. RefreshMetrics
 * does this in two passes, so that a value the package doesn't supply is already in place.
 * DrawCaption fills the strip and hands it to the inherited DrawCaptionPart; side panels and
 * floating frames keep the inherited drawing and pick up the new colours through the shared
 * members.
 */
#include "toolkit/docking/dockingpaneoffice2007theme.h"

#include "platform/window/winuser.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace TKDockingPanePaintThemes {

namespace {

constexpr LPCTSTR kDocking = _T("DockingPane");
constexpr LPCTSTR kWindow = _T("Window");
constexpr LPCTSTR kToolbar = _T("Toolbar");
constexpr int kOffice2007Frame = 54;
constexpr int kOffice2007Face = 51;
constexpr int kGripper = 38;
constexpr int kPopupBorder = 43;
constexpr float kCaptionFactor = 0.25f;

// The look's own colours, used without a package and for keys it lacks.
constexpr COLORREF kBuiltInFrame = RGB(101, 147, 207);
constexpr COLORREF kBuiltInFace = RGB(191, 219, 255);
constexpr COLORREF kBuiltInEdge = RGB(255, 255, 255);
constexpr COLORREF kBuiltInInactiveLight = RGB(227, 239, 255);
constexpr COLORREF kBuiltInInactiveDark = RGB(175, 210, 255);
constexpr COLORREF kBuiltInSplitter = RGB(216, 231, 252);
constexpr COLORREF kBuiltInSplitterLight = RGB(190, 218, 254);
constexpr COLORREF kBuiltInSplitterDark = RGB(100, 143, 203);
constexpr COLORREF kBuiltInActiveLight = RGB(255, 231, 162);
constexpr COLORREF kBuiltInActiveDark = RGB(255, 166, 76);
constexpr COLORREF kBuiltInText = RGB(8, 55, 114);

constexpr TKDockingPackageColor kEntries[] = {
    {kOffice2007Frame, kWindow, _T("WindowFrame")},
    {kOffice2007Face, kWindow, _T("ButtonFace")},
    {COLOR_BTNHIGHLIGHT, kWindow, _T("EdgeHighLightColor")},
    {kGripper, kToolbar, _T("ToolbarGripper")},
    {kPopupBorder, kToolbar, _T("MenuPopupBorder")},
};

}  // namespace

// The Office 2003 constructor has already run, so these values replace the ones it set.
CTKDockingPaneOffice2007Theme::CTKDockingPaneOffice2007Theme() {
  m_bCaptionGripperDots = FALSE;
  m_bRoundedCaption = FALSE;
  m_nSplitterStyle = tksplitter::kVerticalGradient;
  m_nCaptionFontSpacing = 5;
  for (CTKTabPaintManager* pTabs : {m_pTabPaintManager.get(), m_pPanelPaintManager.get()}) {
    pTabs->SetAppearance(TKTabAppearance::PropertyPage2007);
    pTabs->m_bHotTracking = TRUE;
    pTabs->m_rcButtonMargin.SetRect(2, 1, 2, 1);
  }
}

void CTKDockingPaneOffice2007Theme::RefreshMetrics() {
  CTKDockingPaneOffice2003Theme::RefreshMetrics();

  // The built-in values first: they stand for every key a package lacks.
  const int indexes[] = {kOffice2007Frame, kOffice2007Face, COLOR_BTNHIGHLIGHT};
  const COLORREF colors[] = {kBuiltInFrame, kBuiltInFace, kBuiltInEdge};
  SetColors(3, indexes, colors);
  // Uses the blue entries whatever the current colour scheme is, overwriting those the base
  // refresh may have chosen.
  SetSchemeEntries(TKColorScheme::LunaBlue);
  m_clrNormalCaption.SetStandardColors(kBuiltInInactiveLight, kBuiltInInactiveDark, kCaptionFactor);
  m_clrSplitterBackground.SetStandardValue(kBuiltInSplitter);
  // Reads the table, so it has to follow the calls above that write to it.
  m_clrSplitter.SetStandardValue(GetColor(kGripper));
  m_clrSplitterGradient.SetStandardColors(kBuiltInSplitterLight, kBuiltInSplitterDark);
  m_clrActiveCaption.SetStandardColors(kBuiltInActiveLight, kBuiltInActiveDark);
  m_clrNormalCaptionText.SetStandardValue(kBuiltInText);
  m_clrActiveCaptionText.SetStandardValue(kBuiltInText);
  // Set even when the base found no row for the current scheme, because the colours above don't
  // depend on one.
  m_bLunaColors = TRUE;

  CTKResourceImages* pImages = GetResourceImages();
  // Without a loaded package the refresh ends here with the complete built-in set.
  if (!pImages || !pImages->IsLoaded()) return;
  // Has to come before the splitter colour below, which reads one of the entries this call fills.
  ReadPackageColors(pImages, kEntries);
  // The current member is passed as the default, so a missing key leaves the built-in value in
  // force. The caption text colours below work the same way.
  m_clrSplitterBackground.SetStandardValue(pImages->GetIniColor(kDocking, _T("Splitter"), m_clrSplitterBackground));
  m_clrSplitter.SetStandardValue(GetColor(kOffice2007Frame));
  pImages->GetIniGradient(m_clrSplitterGradient, kDocking, _T("SplitterLight"), _T("SplitterDark"));
  pImages->GetIniGradient(m_clrNormalCaption, kDocking, _T("NormalCaptionLight"), _T("NormalCaptionDark"),
                          kCaptionFactor);
  m_clrNormalCaptionText.SetStandardValue(
      pImages->GetIniColor(kDocking, _T("NormalCaptionText"), m_clrNormalCaptionText));
  // The package's active gradient gets the factor 0.25, while the built-in one above is set
  // without a factor.
  pImages->GetIniGradient(m_clrActiveCaption, kDocking, _T("ActiveCaptionLight"), _T("ActiveCaptionDark"),
                          kCaptionFactor);
  m_clrActiveCaptionText.SetStandardValue(
      pImages->GetIniColor(kDocking, _T("ActiveCaptionText"), m_clrActiveCaptionText));
}

void CTKDockingPaneOffice2007Theme::FillCaptionGradientAcross(CDC* pDC, CRect rc, BOOL bActive, BOOL bVertical) {
  // Passes bVertical unchanged where FillCaptionGradient negates it: a horizontal caption runs
  // from top to bottom, a vertical one from left to right.
  FillGradient(pDC, rc, bActive ? m_clrActiveCaption : m_clrNormalCaption, bVertical);
}

void CTKDockingPaneOffice2007Theme::DrawCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) {
  const BOOL bVertical = pPane->IsCaptionVertical();
  const BOOL bActive = IsCaptionActive(pPane);
  const CRect rcCaption = CaptionStrip(pPane, rc);
  // Paints the strip without the corner clipping or outline of the Office 2003 version, so
  // m_bRoundedCaption has no effect on this look's container captions.
  FillCaptionGradientAcross(pDC, rcCaption, bActive, bVertical);
  DrawCaptionPart(pDC, pPane, rcCaption, pPane->GetTitle(), bActive, bVertical);
}

}  // namespace TKDockingPanePaintThemes
