/*
 * Fills the tab colours in two passes: the Office 2003 blue scheme goes in first, then the ini
 * colours of the loaded resource images are written over it. Each single-colour read hands in the
 * entry's current value as its default, so the scheme has to be applied before the images are
 * read. FillNavigateButton takes its faces from the same image store and turns to the default set
 * when the store or the image is absent.
 */
#include "toolkit/tabmanager/tabcolorsetoffice2007.h"

#include "platform/gdi/syscolors.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/tabmanager/tabmanager.h"

namespace {

// One colour read from the package; a missing key keeps what the entry
// held (the scheme's value).
struct PackageColor {
  // A pointer to member lets one constant table address the entries of whichever colour set is
  // being refreshed.
  CTKPaintManagerColor CTKTabPaintManagerColorSet::*pEntry;
  const char16_t* section;
  const char16_t* key;
};

constexpr PackageColor kOffice2007Colors[] = {
    {&CTKTabPaintManagerColorSet::m_clrFrameBorder, u"TabManager", u"FrameBorder"},
    {&CTKTabPaintManagerColorSet::m_clrTabSelectedBorder, u"TabManager", u"FrameBorder"},
    {&CTKTabPaintManagerColorSet::m_clrTabBorder, u"TabManager", u"DarkShadow"},
    {&CTKTabPaintManagerColorSet::m_clrTabHighlight, u"TabManager", u"LightShadow"},
    {&CTKTabPaintManagerColorSet::m_clrButtonNormal, u"Window", u"ButtonFace"},
    {&CTKTabPaintManagerColorSet::m_clrButtonSelected, u"Window", u"HighlightChecked"},
    {&CTKTabPaintManagerColorSet::m_clrButtonHighlighted, u"Window", u"HighlightSelected"},
    {&CTKTabPaintManagerColorSet::m_clrNormalText, u"Ribbon", u"TabNormalText"},
    {&CTKTabPaintManagerColorSet::m_clrHighlightText, u"Ribbon", u"TabNormalText"},
    {&CTKTabPaintManagerColorSet::m_clrSelectedText, u"Ribbon", u"TabSelectedText"},
};

// The navigate-button faces of the package and their sizing margins.
constexpr const char16_t* kNavigateImage = u"TOOLBARBUTTONS22";
constexpr int kNavigateImageStates = 4;
// State numbers are zero-based positions in the image and go to GetStateRect together with the
// state count.
constexpr int kNavigateStateHot = 0;
constexpr int kNavigateStatePressed = 1;
constexpr int kNavigateMargin = 8;
constexpr COLORREF kGlyphOnFace = RGB(0, 0, 0);

}  // namespace

CTKResourceImages* CTKTabColorSetOffice2007::LoadedImages() {
  CTKResourceImages* pImages = GetResourceImages();
  return pImages && pImages->IsLoaded() ? pImages : nullptr;
}

void CTKTabColorSetOffice2007::ReadColor(CTKResourceImages* pImages, CTKPaintManagerColor& clr, const char16_t* section,
                                         const char16_t* key) {
  clr.SetStandardValue(pImages->GetIniColor(section, key, clr.GetStandardColor()));
}

void CTKTabColorSetOffice2007::ReadFace(CTKResourceImages* pImages, CTKPaintManagerColorGradient& face,
                                        const char16_t* section, const char16_t* key) {
  // A gradient has two ends, so no single current colour could be handed in as the default; kNone
  // marks the missing key instead.
  const COLORREF clr = pImages->GetIniColor(section, key, kNone);
  if (clr != kNone) face.SetStandardColor(clr);
}

void CTKTabColorSetOffice2007::RefreshMetrics() {
  // Without theme images (and for every key a package lacks): the Office
  // 2003 blue scheme.
  CTKTabColorSetOffice2003::RefreshMetrics();
  // Requested whatever the current theme is; the colours below are put on top of this scheme.
  ApplyScheme(TKColorScheme::LunaBlue);
  // Copies the header face of the scheme just applied, so it has to follow ApplyScheme.
  m_clrAutoHideFace.SetStandardFrom(m_clrHeaderFace);
  m_clrButtonPressed.SetStandardValue(Sys(kToolkitPressed));
  m_clrHighlightText.SetStandardValue(Sys(COLOR_BTNTEXT));
  // Marks the scheme colours as in use even when the current theme has no scheme of its own.
  m_bLunaTheme = TRUE;
  if (CTKResourceImages* pImages = LoadedImages()) {
    for (const PackageColor& color : kOffice2007Colors)
      ReadColor(pImages, this->*(color.pEntry), color.section, color.key);
    ReadColor(pImages, m_csPropertyPage[2], u"TabManager", u"DarkShadow");
    ReadColor(pImages, m_csPropertyPage[1], u"TabManager", u"LightShadow");
    m_clrTabInnerHighlight.SetStandardValue(RGB(255, 255, 255));
    ReadFace(pImages, m_clrHeaderFace, u"Ribbon", u"RibbonFace");
    ReadFace(pImages, m_clrAutoHideFace, u"Ribbon", u"RibbonFace");
    ReadColor(pImages, m_clrNavigateButtonBorder, u"Window", u"WindowFrame");
  }
  // Comes last because it copies the normal text colour, which the package table may just have
  // changed.
  m_clrNavigateButtonText.SetStandardValue(m_clrNormalText.GetColor());
}

void CTKTabColorSetOffice2007::FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) {
  CTKResourceImages* pImages = LoadedImages();
  CTKResourceImage* pImage = pImages ? pImages->GetImage(kNavigateImage) : nullptr;
  // An absent package and a package without this image both end here. The call names the default
  // set directly and so passes over the Office 2003 orange faces.
  if (!pImage) {
    CTKTabColorSetDefault::FillNavigateButton(pDC, pButton, rc);
    return;
  }
  const BOOL bPressed = IsButtonPressed(pButton), bHot = IsButtonHot(pButton);
  if (bPressed || bHot) {
    // Pressed wins when the button is pressed and hot at once.
    const int nState = bPressed ? kNavigateStatePressed : kNavigateStateHot;
    const CRect rcMargins(kNavigateMargin, kNavigateMargin, kNavigateMargin, kNavigateMargin);
    pImage->DrawImage(pDC, rc, pImage->GetStateRect(nState, kNavigateImageStates), rcMargins);
    pDC->SetTextColor(kGlyphOnFace);
    return;
  }
  // An item's own button keeps the item's text colour.
  const COLORREF clrText = m_clrNavigateButtonText.GetColor();
  // With kNone there is no colour to set, so the device context keeps its text colour.
  if (!pButton->GetItem() && clrText != kNone) pDC->SetTextColor(clrText);
}
