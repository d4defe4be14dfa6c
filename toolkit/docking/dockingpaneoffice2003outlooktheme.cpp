/*
 * Restyles the Office 2003 look without drawing anything itself: the constructor clears the flags
 * the base's drawing tests for dots and cut corners, and RefreshMetrics lets the base fill in its
 * metrics before it replaces the caption font and the inactive caption's colours.
 */
#include "toolkit/docking/dockingpaneoffice2003outlooktheme.h"

#include <algorithm>

#include "platform/gdi/wingdi.h"
#include "platform/window/winuser.h"
#include "toolkit/common/logfontface.h"

namespace TKDockingPanePaintThemes {

namespace {

constexpr LONG kCaptionFontHeight = 20;
constexpr LONG kBold = 700;
constexpr const char16_t kFace[] = u"Arial";
constexpr int kShadowPerMille = 205;
constexpr int kSecondGradient = 1;

}  // namespace

CTKDockingPaneOffice2003OutlookTheme::CTKDockingPaneOffice2003OutlookTheme() {
  m_bCaptionGripperDots = FALSE;
  m_bRoundedCaption = FALSE;
  m_nCaptionFontSpacing = 3;
}

void CTKDockingPaneOffice2003OutlookTheme::RefreshMetrics() {
  CTKDockingPaneOffice2003Theme::RefreshMetrics();
  if (m_bUseStandardFont) {
    LOGFONT lf{};
    TKSetFaceName(&lf, CString(kFace));
    lf.lfWeight = kBold;
    lf.lfHeight = kCaptionFontHeight;
    SetCaptionFont(&lf, FALSE);
  }
  // The base refresh above has just set this flag: TRUE when it found a colour row for the current
  // scheme, FALSE when the captions have to be built from system colours.
  if (m_bLunaColors) {
    m_clrNormalCaption.SetStandardFrom(GetColorManager()->GetGradientColor(kSecondGradient));
    m_clrNormalCaptionText.SetStandardValue(RGB(255, 255, 255));
    
  } else {
    const COLORREF clrShadow = GetColor(COLOR_BTNSHADOW);
    m_clrNormalCaption.SetStandardColors(BlendPerMille(clrShadow, GetColor(COLOR_WINDOW), kShadowPerMille),
                                         clrShadow);
  }
}

CRect CTKDockingPaneOffice2003OutlookTheme::GetCaptionGripperRect(const CTKDockingPaneTabbedContainer* pPane) {
  return CTKDockingPanePaintManager::GetCaptionGripperRect(pPane);
}

}  // namespace TKDockingPanePaintThemes
