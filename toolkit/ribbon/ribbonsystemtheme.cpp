#include "toolkit/ribbon/ribbonsystemtheme.h"

#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/themes/paintmanager.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbonquickaccess.h"
#include "toolkit/ribbon/ribbontab.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace {

// Under the tabs: a faint dark gradient, a rounded panel from the light
// edge down to the face, and a soft inner light towards its bottom.
constexpr const char16_t* kGroupsBackground =
    u"<Grid><Border><Border.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop "
    u"Offset='0' Color='#00FFFFFF'/>    <GradientStop Offset='1.5' Color='{x:Static "
    u"SystemColors.ControlDarkColor}'/></LinearGradientBrush></Border.Background></Border><Border Margin='1, 0, 1, 2' "
    u"CornerRadius = '3' BorderThickness='1'><Border.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>  "
    u"  <GradientStop Offset='0' Color='{x:Static SystemColors.ControlLightLightColor}'/>    <GradientStop "
    u"Offset='0.2' Color='{x:Static SystemColors.ControlColor}'/></LinearGradientBrush></Border.Background><Border."
    u"BorderBrush><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0' "
    u"Color='{x:Static SystemColors.ControlDarkColor}'/>    <GradientStop Offset='0.6' Color='{x:Static "
    u"SystemColors.ControlDarkColor}'/>    <GradientStop Offset='1.2' Color='{x:Static "
    u"SystemColors.ControlDarkDarkColor}'/></LinearGradientBrush></Border.BorderBrush></Border><Border Margin='2, 1, "
    u"2, 3' CornerRadius = '3' BorderThickness='1, 1, 1, 1'> <Border.BorderBrush><LinearGradientBrush "
    u"StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0' Color='#00FFFFFF'/>    <GradientStop "
    u"Offset='0.2' Color='#00FFFFFF'/>    <GradientStop Offset='1' "
    u"Color='#6FFFFFFF'/></LinearGradientBrush></Border.BorderBrush></Border></Grid>";

// Plain tabs: a rounded raised face open at the bottom, framed in the
// highlight colour while the strip has the keyboard focus; a glow of the
// highlight around the selected tab under the mouse; a darkening face
// under the mouse on the others.
constexpr const char16_t* kTabFocused =
    u"<Grid Margin = '0, 0, 0, 0' ClipToBounds='True'><Border Margin = '2, 2, 2, -2' BorderThickness='1' "
    u"CornerRadius = '3' BorderBrush='{x:Static SystemColors.HighlightBrush}'><Border.Background><LinearGradientBrush "
    u"StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0.2' Color='{x:Static "
    u"SystemColors.ControlLightLightColor}'/>    <GradientStop Offset='1.3' Color='{x:Static "
    u"SystemColors.HighlightColor}'/></LinearGradientBrush></Border.Background></Border><Border Margin='3, 3, 3, -2' "
    u"CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlLightLightBrush}'/></Grid>";
constexpr const char16_t* kTabSelectedHot =
    u"<Grid Margin = '0, 0, 0, 0' ClipToBounds='True'><Border Margin = '2, 2, 2, -2' BorderThickness='1' "
    u"CornerRadius = '3' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'><Border.Background><LinearGradientBrush "
    u"StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0.2' Color='{x:Static "
    u"SystemColors.ControlLightLightColor}'/>    <GradientStop Offset='1.3' Color='{x:Static "
    u"SystemColors.ControlColor}'/></LinearGradientBrush></Border.Background></Border><Border Margin='3, 3, 3, -2' "
    u"CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlLightLightBrush}'/><Border "
    u"Margin = '1, 1, 1, -3' BorderThickness='3' CornerRadius = '3'><Border.BorderBrush><LinearGradientBrush "
    u"StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='-0.2' Color='Transparent'/>    <GradientStop "
    u"Offset='2' Color='{x:Static SystemColors.HighlightColor}'/></LinearGradientBrush></Border.BorderBrush></Border></"
    u"Grid>";
constexpr const char16_t* kTabSelected =
    u"<Grid Margin = '0, 0, 0, 0' ClipToBounds='True'><Border Margin = '2, 2, 2, -2' BorderThickness='1' "
    u"CornerRadius = '3' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'><Border.Background><LinearGradientBrush "
    u"StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0.2' Color='{x:Static "
    u"SystemColors.ControlLightLightColor}'/>    <GradientStop Offset='1.3' Color='{x:Static "
    u"SystemColors.ControlColor}'/></LinearGradientBrush></Border.Background></Border><Border Margin='3, 3, 3, -2' "
    u"CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlLightLightBrush}'/></Grid>";
constexpr const char16_t* kTabHot =
    u"<Grid Margin = '0, 0, 0, 0' ClipToBounds='True'><Border Margin = '2, 2, 2, -2' BorderThickness='1' "
    u"CornerRadius = '3' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'><Border.Background><LinearGradientBrush "
    u"StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0.2' Color='Transparent'/>    <GradientStop "
    u"Offset='1.3' Color='{x:Static SystemColors.ControlDarkColor}'/></LinearGradientBrush></Border.Background></"
    u"Border><Border Margin='3, 3, 3, -2' CornerRadius = '2' BorderThickness='1' BorderBrush='#A0FFFFFF'/></Grid>";

// Groups: a light and a dark rounded edge and a caption band darkening
// downwards; the group under the mouse lightens and gets a second light
// edge inside.
constexpr const char16_t* kGroupFrameHighlighted =
    u"<Grid><Border Margin='1, 1, 0, 0' CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static "
    u"SystemColors.ControlLightLightBrush}'/><Border Margin='1, 1, 2, 2' CornerRadius = '2' BorderThickness='1' "
    u"BorderBrush='{x:Static SystemColors.ControlLightLightBrush}'/><Border Margin='0, 0, 1, 1' Background='#5FFFFFFF' "
    u"CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'/></Grid>";
constexpr const char16_t* kGroupCaptionHighlighted =
    u"<Grid><Border Margin='1, 0, 2, 2'><Border.Background><LinearGradientBrush StartPoint='0,-0.4' EndPoint='0,1'>  "
    u"  <GradientStop Offset='0' Color='{x:Static SystemColors.ControlColor}'/>    <GradientStop Offset='1' "
    u"Color='{x:Static SystemColors.ControlDarkColor}'/></LinearGradientBrush></Border.Background></Border></Grid>";
constexpr const char16_t* kGroupHighlightEdge =
    u"<Grid><Border Margin='1, 1, 2, 2' CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static "
    u"SystemColors.ControlLightLightBrush}'/></Grid>";
constexpr const char16_t* kGroupFrame =
    u"<Grid><Border Margin='1, 1, 0, 0' CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static "
    u"SystemColors.ControlLightLightBrush}'/><Border Margin='0, 0, 1, 1' CornerRadius = '2' BorderThickness='1' "
    u"BorderBrush='{x:Static SystemColors.ControlDarkBrush}'/></Grid>";
constexpr const char16_t* kGroupCaption =
    u"<Grid><Border Margin='1, 0, 2, 2'><Border.Background><LinearGradientBrush StartPoint='0,-0.2' "
    u"EndPoint='0,1.2'>    <GradientStop Offset='0' Color='{x:Static SystemColors.ControlColor}'/>    <GradientStop "
    u"Offset='1' Color='{x:Static SystemColors.ControlDarkColor}'/></LinearGradientBrush></Border.Background></"
    u"Border></Grid>";

// The caption row: the active caption's gradient over a line of its colour.
constexpr const char16_t* kCaptionBar =
    u"<Border BorderThickness='0,0,0,1' BorderBrush='{x:Static SystemColors.ActiveCaptionBrush}'><Border.Background>"
    u"<LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>    <GradientStop Offset='0' Color='{x:Static "
    u"SystemColors.GradientActiveCaptionColor}'/>    <GradientStop Offset='0.2' Color='{x:Static "
    u"SystemColors.ActiveCaptionColor}'/>    <GradientStop Offset='1.5' Color='{x:Static "
    u"SystemColors.GradientActiveCaptionColor}'/></LinearGradientBrush></Border.Background></Border>";
// Behind the quick-access toolbar: a light shape with rounded ends.
constexpr const char16_t* kQuickAccessShape =
    u"<Path Data='M0 0 S %i %i %i %i L %i %i S %i %i %i %i l 0 0 S  %i %i %i %i Z' Stroke='#22FFFFFF' "
    u"StrokeThickness='2' Fill='#44FFFFFF' ></Path>";

// A group's caption: centred on one line, cut with an ellipsis, no
// mnemonics.
constexpr UINT kGroupCaptionFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
constexpr int kGroupSpacing = 2;

}  // namespace

CTKRibbonSystemTheme::CTKRibbonSystemTheme(CTKPaintManager* pTheme)
    : CTKRibbonPaintManager(pTheme), m_pMarkupContext(MarkupCreateContext(nullptr)) {
  // The base's constructor refreshed before this class was whole.
  RefreshMetrics();
}

CTKRibbonSystemTheme::~CTKRibbonSystemTheme() { MarkupReleaseContext(m_pMarkupContext); }

LPCWSTR CTKRibbonSystemTheme::GetGroupsBackgroundTemplate() { return kGroupsBackground; }

LPCWSTR CTKRibbonSystemTheme::GetTabTemplate(BOOL bSelected, BOOL bHot, BOOL bFocused) {
  if (bSelected) return bFocused ? kTabFocused : bHot ? kTabSelectedHot : kTabSelected;
  return bHot ? kTabHot : nullptr;
}

LPCWSTR CTKRibbonSystemTheme::GetGroupFrameTemplate(BOOL bHighlighted) {
  return bHighlighted ? kGroupFrameHighlighted : kGroupFrame;
}

LPCWSTR CTKRibbonSystemTheme::GetGroupCaptionTemplate(BOOL bHighlighted) {
  return bHighlighted ? kGroupCaptionHighlighted : kGroupCaption;
}

LPCWSTR CTKRibbonSystemTheme::GetGroupHighlightEdgeTemplate() { return kGroupHighlightEdge; }

LPCWSTR CTKRibbonSystemTheme::GetCaptionBarTemplate() { return kCaptionBar; }

CString CTKRibbonSystemTheme::GetQuickAccessShapeTemplate(int nWidth, int nHeight) {
  const int e = nHeight - 4;
  const int m = e / 2;
  const int g = nWidth + 11;
  CString strShape;
  strShape.Format(kQuickAccessShape, m, 0, m, e, g - m, e, g, e, g, m, g, 0, g - m, 0);
  return strShape;
}

void CTKRibbonSystemTheme::DrawMarkupTemplate(CDC* pDC, LPCWSTR lpszTemplate, const CRect& rc) {
  if (!pDC || !lpszTemplate || !m_pMarkupContext || rc.IsRectEmpty()) return;
  CTKMarkupInputElement* pElement = MarkupParseText(m_pMarkupContext, lpszTemplate);
  if (!pElement) return;
  MarkupRenderElement(pElement, pDC->GetSafeHdc(), &rc);
  MarkupReleaseElement(pElement);
}

void CTKRibbonSystemTheme::RefreshMetrics() {
  CTKRibbonPaintManager::RefreshMetrics();
  // Read at each refresh, so a change of the system's colours shows.
  m_clrRibbonFace.SetStandardValue(::GetSysColor(COLOR_BTNFACE));
  m_clrMinimizedFrameEdgeShadow.SetStandardValue(::GetSysColor(COLOR_BTNSHADOW));
  m_clrMinimizedFrameEdgeHighLight.SetStandardValue(::GetSysColor(COLOR_BTNHIGHLIGHT));
  const COLORREF clrText = ::GetSysColor(COLOR_BTNTEXT);
  m_clrGroupCaptionText.SetStandardValue(clrText);
  m_clrTabNormalText.SetStandardValue(clrText);
  m_clrTabHighlightText.SetStandardValue(clrText);
  m_clrTabSelectedText.SetStandardValue(clrText);
  if (CTKTabPaintManagerColorSet* pColors = m_pTabPaintManager ? m_pTabPaintManager->GetColorSet() : nullptr) {
    pColors->m_clrNormalText.SetStandardValue(clrText);
    pColors->m_clrHighlightText.SetStandardValue(clrText);
    pColors->m_clrSelectedText.SetStandardValue(clrText);
  }
  m_nGroupSpacing = kGroupSpacing;
  m_bFlatFrame = FALSE;
}

void CTKRibbonSystemTheme::FillRibbonBar(CDC* pDC, CTKRibbonBar* pBar) {
  CRect rc;
  pBar->GetClientRect(&rc);
  // The caption row above the tabs is the frame's.
  if (pBar->IsFrameThemeEnabled() && !pBar->GetCaptionRect().IsRectEmpty())
    rc.top = std::max(rc.top, pBar->GetCaptionRect().bottom);
  pDC->FillSolidRect(rc, m_clrRibbonFace.GetColor());
  if (pBar->IsQuickAccessBelow() && pBar->IsQuickAccessVisible()) {
    const CRect rcQuickAccess = pBar->GetQuickAccessRect();
    pDC->Draw3dRect(rcQuickAccess, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNSHADOW));
  }
  if (!pBar->IsGroupsVisible() && !pBar->IsQuickAccessBelow()) {
    // A minimised ribbon is closed by two lines.
    pDC->FillSolidRect(rc.left, rc.bottom - 2, rc.Width(), 1, m_clrMinimizedFrameEdgeShadow.GetColor());
    pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, m_clrMinimizedFrameEdgeHighLight.GetColor());
  }
}

void CTKRibbonSystemTheme::DrawGroupsBackground(CDC* pDC, CTKRibbonTab*, CRect rc) {
  DrawMarkupTemplate(pDC, kGroupsBackground, rc);
}

void CTKRibbonSystemTheme::DrawRibbonTab(CDC* pDC, CTKTabManagerItem* pItem) {
  auto* pTab = static_cast<CTKRibbonTab*>(pItem);
  // Contextual tabs keep their package colours.
  if (pTab->GetContextColor() > 0) {
    CTKRibbonPaintManager::DrawRibbonTab(pDC, pItem);
    return;
  }
  const TabLook look = GetTabLook(pItem);
  DrawMarkupTemplate(pDC, GetTabTemplate(look.bSelected, look.bHot, look.bFocused), pItem->GetRect());
}

void CTKRibbonSystemTheme::DrawRibbonCaptionBar(CDC* pDC, CTKRibbonBar* pBar) {
  CRect rc = pBar->GetCaptionRect();
  rc.OffsetRect(0, -1);
  DrawMarkupTemplate(pDC, kCaptionBar, rc);
  CTKControls* pQuickAccess = pBar->GetQuickAccessControls();
  if (pBar->IsQuickAccessVisible() && !pBar->IsQuickAccessBelow() && pQuickAccess &&
      pQuickAccess->GetVisibleCount() > 0) {
    const CRect rcQuickAccess = pBar->GetQuickAccessRect();
    const int nHeight = pBar->GetQuickAccessHeight();
    const CString strShape = GetQuickAccessShapeTemplate(rcQuickAccess.Width(), nHeight);
    DrawMarkupTemplate(pDC, strShape, CRect(rcQuickAccess.left - 14, 2, rcQuickAccess.right - 3, nHeight - 2));
  }
  if (!pBar->GetContextHeaders().empty()) DrawRibbonFrameContextHeaders(pDC, pBar);
}

void CTKRibbonSystemTheme::DrawRibbonQuickAccessButton(CDC* pDC, CTKControl* pControl) {
  const CRect rc = pControl->GetRect();
  CTKCommandBar* pBar = pControl->GetParent();
  m_pTheme->DrawRectangle(pDC, rc, CTKBarPaintManager::GetControlStates(pControl),
                          pBar ? pBar->GetType() : TKBarType::Ribbon, pBar ? pBar->GetPosition() : TKBarPosition::Top);
  // The glyph in the light colour a pixel lower, then in the text colour.
  const CPoint c = rc.CenterPoint();
  for (int nPass = 0; nPass < 2; ++nPass) {
    const COLORREF clr = ::GetSysColor(nPass == 0 ? COLOR_BTNHIGHLIGHT : COLOR_BTNTEXT);
    const int y = c.y - 3 + (nPass == 0 ? 1 : 0);
    pDC->FillSolidRect(c.x - 2, y, 5, 1, clr);
    for (int i = 0; i < 3; ++i) pDC->FillSolidRect(c.x - 2 + i, y + 2 + i, 5 - 2 * i, 1, clr);
  }
}

void CTKRibbonSystemTheme::DrawGroup(CDC* pDC, CTKRibbonGroup* pGroup) {
  // A group reduced to its button is that button only.
  if (pGroup->IsReduced()) return;
  const CRect rc = pGroup->GetRect();
  const CRect rcCaption(rc.left, rc.bottom - m_nGroupCaptionHeight, rc.right, rc.bottom);
  const BOOL bHighlighted = pGroup->IsHighlighted();
  DrawMarkupTemplate(pDC, GetGroupFrameTemplate(bHighlighted), rc);
  DrawMarkupTemplate(pDC, GetGroupCaptionTemplate(bHighlighted), rcCaption);
  if (bHighlighted) DrawMarkupTemplate(pDC, kGroupHighlightEdge, rc);

  CString strCaption = pGroup->GetCaption();
  strCaption.Replace(u"&", u"");
  CRect rcText = rcCaption;
  rcText.OffsetRect(0, -1);
  if (pGroup->IsOptionButtonVisible()) rcText.right -= m_nGroupCaptionHeight + 1;
  rcText.DeflateRect(2, 2);
  CFont* pOld = GetRibbonFont() ? pDC->SelectObject(GetRibbonFont()) : nullptr;
  pDC->SetTextColor(m_clrGroupCaptionText.GetColor());
  pDC->SetBkMode(TRANSPARENT);
  pDC->DrawText(strCaption, &rcText, kGroupCaptionFormat);
  if (pOld) pDC->SelectObject(pOld);
}
