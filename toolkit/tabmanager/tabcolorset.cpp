#include "toolkit/tabmanager/tabcolorset.h"

#include <cstring>
#include <iterator>

#include "platform/gdi/syscolors.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/osversioninfo.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/tabmanager/tabcolorsetnative.h"
#include "toolkit/tabmanager/tabmanager.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace {

constexpr COLORREF kNone = CTKPaintManagerColor::kNone;
constexpr int kAppearanceStateButtons = 4;
constexpr int kAppearanceVisualStudio = 5;
constexpr int kAppearanceExcel = 7;

COLORREF Sys(int nIndex) { return GetColorManager()->GetColor(nIndex); }

// Toolkit colours of the colour manager used here.
enum : int {
  kToolkitHotFace = 36,
  kToolkitStateFrame = 37,
  kToolkitPressed = 33,
  kToolkitHeaderVs2003 = 48,
  kToolkitTextVs2003 = 49,
  kToolkitBorderVs2005 = 57,
  kToolkitNavigateHotFrame = 31,
  kToolkitNavigateHotFace = 32,
  kToolkitNavigatePressedFrame = 33,
  kToolkitNavigateHotGlyph = 45,
  kToolkitNavigatePressedGlyph = 47,
  kToolkitNavigatePressedFace = 50,
};

// The Office 2003 navigate-button gradients with the scheme colours.
constexpr COLORREF kNavigatePressedLight = RGB(254, 142, 75);
constexpr COLORREF kNavigatePressedDark = RGB(255, 207, 139);
constexpr COLORREF kNavigateHotLight = RGB(255, 242, 200);
constexpr COLORREF kNavigateHotDark = RGB(255, 212, 151);

// The Visual Studio 2008 and 2010 item gradients and the 2010 header
// pattern.
constexpr COLORREF kVs2008GradientLight = RGB(253, 253, 253);
constexpr COLORREF kVs2010SelectedLight = RGB(255, 254, 242);
constexpr COLORREF kVs2010SelectedDark = RGB(255, 243, 207);
constexpr COLORREF kVs2010HotLight = RGB(109, 117, 118);
constexpr COLORREF kVs2010HeaderBase = RGB(45, 63, 92);
constexpr COLORREF kVs2010HeaderDark = RGB(41, 57, 86);
constexpr COLORREF kVs2010HeaderLight = RGB(53, 73, 106);

// A colour as a 32-bit bitmap pixel (blue, green, red, unused).
DWORD ToPixel(COLORREF clr) {
  return static_cast<DWORD>(GetBValue(clr)) | (static_cast<DWORD>(GetGValue(clr)) << 8) |
         (static_cast<DWORD>(GetRValue(clr)) << 16);
}

// The Visual Studio 2010 navigate-button colours.
constexpr COLORREF kVs2010NavigatePressed = RGB(255, 232, 166);
constexpr COLORREF kVs2010NavigateHot = RGB(255, 252, 244);
constexpr COLORREF kVs2010GlyphOnFace = RGB(0, 0, 0);
constexpr COLORREF kVs2010GlyphSelectedItem = RGB(117, 99, 61);
constexpr COLORREF kVs2010GlyphLight = RGB(206, 212, 221);
constexpr COLORREF kVs2010GlyphItem = RGB(41, 56, 82);

void Frame(CDC* pDC, const CRect& rc, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  if (clrTopLeft != kNone && clrBottomRight != kNone) pDC->Draw3dRect(rc, clrTopLeft, clrBottomRight);
}

// One scheme's colours of the Office 2003 family.
struct SchemeColors {
  COLORREF frameBorder, darkShadow, shadow, navigateFrame;
  COLORREF headerLight, headerDark, secondLight, secondDark;
  COLORREF normalFace, hotFace;
};

constexpr SchemeColors kSchemeBlue = {RGB(59, 97, 156),    RGB(0, 53, 154),     RGB(117, 166, 241), RGB(0, 0, 128),
                                      RGB(196, 218, 250),  RGB(252, 253, 254),  RGB(158, 190, 245), RGB(196, 218, 250),
                                      RGB(162, 192, 246),  RGB(255, 240, 201)};
constexpr SchemeColors kSchemeOlive = {RGB(96, 128, 88),   RGB(96, 119, 107),   RGB(176, 194, 140), RGB(63, 93, 56),
                                       RGB(228, 241, 242), RGB(252, 254, 254),  RGB(217, 217, 167), RGB(228, 241, 242),
                                       RGB(208, 222, 170), RGB(255, 240, 199)};
constexpr SchemeColors kSchemeSilver = {RGB(124, 124, 148), RGB(118, 116, 146), RGB(186, 185, 206), RGB(75, 75, 111),
                                        RGB(243, 243, 247), RGB(252, 254, 254), RGB(215, 215, 229), RGB(243, 243, 247),
                                        RGB(217, 217, 230), RGB(255, 238, 194)};

const SchemeColors* SchemeOf(int nTheme) {
  switch (nTheme) {
    case CTKColorManager::tkThemeLunaOlive: return &kSchemeOlive;
    case 3: return &kSchemeSilver;
    case CTKColorManager::tkThemeLunaBlue:
    case 4:
    case CTKColorManager::tkThemeAero: return &kSchemeBlue;
    default: return nullptr;
  }
}

void ApplyScheme(CTKTabColorSetOffice2003& set, const SchemeColors& s) {
  set.m_clrFrameBorder.SetStandardValue(s.frameBorder);
  set.m_clrTabSelectedBorder.SetStandardValue(s.frameBorder);
  set.m_csPropertyPage[2].SetStandardValue(s.darkShadow);
  set.m_clrTabBorder.SetStandardValue(s.darkShadow);
  set.m_csPropertyPage[1].SetStandardValue(s.shadow);
  set.m_clrTabHighlight.SetStandardValue(s.shadow);
  set.m_clrTabInnerHighlight.SetStandardValue(RGB(255, 255, 255));
  set.m_clrStateButtonSelected.SetStandardColor(RGB(255, 192, 111));
  set.m_clrStateButtonFrame.SetStandardColor(s.navigateFrame);
  set.m_clrNavigateButtonBorder.SetStandardValue(s.navigateFrame);
  set.m_clrHeaderFace.SetStandardColors(s.headerLight, s.headerDark);
  set.m_clrAutoHideFace.SetStandardColors(s.secondLight, s.secondDark);
  set.m_clrButtonNormal.SetStandardValue(s.normalFace);
  set.m_clrButtonSelected.SetStandardValue(RGB(255, 194, 115));
  set.m_clrButtonHighlighted.SetStandardValue(s.hotFace);
}

}  // namespace

TKTabColorSet TKTabColorSetFromBit(int nBit) {
  switch (nBit) {
    case 2: case 4: case 8: case 16: case 32: case 64: case 128: case 256: return static_cast<TKTabColorSet>(nBit);
    default: return TKTabColorSet::Default;
  }
}

BOOL CTKTabPaintManagerColorSet::IsButtonPressed(CTKTabManagerNavigateButton* pButton) {
  return pButton->IsEnabled() && pButton->IsPressed();
}

BOOL CTKTabPaintManagerColorSet::IsButtonHot(CTKTabManagerNavigateButton* pButton) {
  CTKTabManager* pManager = pButton->GetTabManager();
  return pButton->IsEnabled() && pManager && pManager->GetHighlightedNavigateButton() == pButton;
}

int CTKTabPaintManagerColorSet::OwnerAppearance() const {
  return m_pPaintManager ? m_pPaintManager->GetAppearance() : -1;
}

BOOL CTKTabPaintManagerColorSet::LunaColorsDisabled() const {
  return m_pPaintManager ? m_pPaintManager->IsLunaColorsDisabled() : GetColorManager()->IsLunaColorsDisabled();
}

COLORREF CTKTabPaintManagerColorSet::GetItemColor(const TKTabItemLook& look) {
  if (m_pPaintManager && m_pPaintManager->m_bOneNoteColors) return look.clrItem;
  return look.bSelected ? m_clrButtonSelected.GetColor() : m_clrButtonNormal.GetColor();
}

COLORREF CTKTabPaintManagerColorSet::FillItem(CDC* pDC, CRect rc, const TKTabItemLook& look) {
  const COLORREF clr = GetItemColor(look);
  if (clr != kNone) pDC->FillSolidRect(rc, clr);
  return clr;
}

void CTKTabPaintManagerColorSet::FillHeader(CDC* pDC, CRect rc, CTKTabManager* pTabManager) {
  const COLORREF clrLight = m_clrHeaderFace.clrLight.GetColor(), clrDark = m_clrHeaderFace.clrDark.GetColor();
  if (clrLight == clrDark && clrLight == Sys(COLOR_BTNFACE) && pTabManager && pTabManager->DrawParentBackground(pDC, rc))
    return;
  FillGradient(pDC, rc, clrLight, clrDark, m_pPaintManager ? m_pPaintManager->GetPosition() : 0);
}

void CTKTabPaintManagerColorSet::FillClient(CDC* pDC, CRect rc, CTKTabManager* pTabManager) {
  TKTabItemLook selected;
  selected.bSelected = TRUE;
  CTKTabManagerItem* pItem = pTabManager ? pTabManager->GetSelectedItem() : nullptr;
  if (pItem) selected.clrItem = pItem->GetColor();
  const COLORREF clr = pItem ? GetItemColor(selected) : m_clrButtonSelected.GetColor();
  if (clr != kNone && !rc.IsRectEmpty()) pDC->FillSolidRect(rc, clr);
}

void CTKTabPaintManagerColorSet::FillStateButton(CDC* pDC, CRect rc, const TKTabItemLook& look) {
  const auto position = static_cast<TKTabPosition>(look.nPosition);
  const BOOL bHorizontal = position == TKTabPosition::Top || position == TKTabPosition::Bottom;
  if (!look.bSelected) {
    const COLORREF clrShadow = Sys(COLOR_BTNSHADOW), clrLight = Sys(COLOR_BTNHIGHLIGHT);
    if (bHorizontal) {
      pDC->FillSolidRect(rc.right - 2, rc.top + 2, 1, rc.Height() - 4, clrShadow);
      pDC->FillSolidRect(rc.right - 1, rc.top + 2, 1, rc.Height() - 4, clrLight);
    } else {
      pDC->FillSolidRect(rc.left + 2, rc.bottom - 2, rc.Width() - 4, 1, clrShadow);
      pDC->FillSolidRect(rc.left + 2, rc.bottom - 1, rc.Width() - 4, 1, clrLight);
    }
    return;
  }
  if (m_pPaintManager && m_pPaintManager->m_bOneNoteColors) {
    if (look.clrItem != kNone) pDC->FillSolidRect(rc, look.clrItem);
  } else if (m_clrStateButtonSelected.clrLight.GetColor() == kDither) {
    // Alternate pixels of face and highlight, as an 8 x 8 pattern brush.
    static const WORD kChecker[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    CBitmap bitmap;
    bitmap.CreateBitmap(8, 8, 1, 1, kChecker);
    CBrush brush;
    brush.CreatePatternBrush(&bitmap);
    const COLORREF clrOldText = pDC->SetTextColor(Sys(COLOR_BTNFACE));
    const COLORREF clrOldBack = pDC->SetBkColor(Sys(COLOR_BTNHIGHLIGHT));
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    pDC->PatBlt(rc.left, rc.top, rc.Width(), rc.Height(), PATCOPY);
    pDC->SelectObject(pOldBrush);
    pDC->SetTextColor(clrOldText);
    pDC->SetBkColor(clrOldBack);
  } else {
    FillGradient(pDC, rc, m_clrStateButtonSelected.clrLight, m_clrStateButtonSelected.clrDark, look.nPosition);
  }
  const COLORREF clrTopLeft = m_clrStateButtonFrame.clrLight.GetColor();
  const COLORREF clrBottomRight = m_clrStateButtonFrame.clrDark.GetColor();
  if (clrTopLeft != kNone && clrBottomRight != kNone) pDC->Draw3dRect(rc, clrTopLeft, clrBottomRight);
}

void CTKTabPaintManagerColorSet::FillGradient(CDC* pDC, CRect rc, COLORREF clrLight, COLORREF clrDark,
                                              int nPosition) const {
  if (clrLight == kNone || clrDark == kNone) return;
  const auto position = static_cast<TKTabPosition>(nPosition);
  const BOOL bHorizontal = position == TKTabPosition::Left || position == TKTabPosition::Right;
  BOOL bReverse = position == TKTabPosition::Bottom || position == TKTabPosition::Right;
  if (m_pPaintManager && m_pPaintManager->m_bInvertGradient) bReverse = !bReverse;
  if (bReverse)
    GetDrawHelpers()->GradientFill(pDC, rc, clrDark, clrLight, bHorizontal);
  else
    GetDrawHelpers()->GradientFill(pDC, rc, clrLight, clrDark, bHorizontal);
}

void CTKTabPaintManagerColorSet::RefreshMetrics() {
  RefreshColorManager();
  m_clrFrameBorder.SetStandardValue(Sys(COLOR_BTNSHADOW));
  m_clrHeaderFace.SetStandardColor(Sys(COLOR_BTNFACE));
  m_clrControlFace.SetStandardValue(Sys(COLOR_BTNFACE));
  m_clrClientFace.SetStandardValue(Sys(COLOR_BTNFACE));
  m_clrButtonHighlight.SetStandardValue(Sys(COLOR_BTNHIGHLIGHT));

  m_clrNormalText.SetStandardValue(Sys(COLOR_BTNTEXT));
  m_clrInactiveText.SetStandardValue(Sys(COLOR_BTNTEXT));
  m_clrSelectedText.SetStandardValue(Sys(COLOR_BTNTEXT));
  m_clrHighlightText.SetStandardValue(RGB(0, 0, 128));
  m_clrDisabledText.SetStandardValue(Sys(COLOR_GRAYTEXT));

  m_clrStateButtonSelected.SetStandardColor(Sys(COLOR_WINDOW));
  m_clrStateButtonFrame.SetStandardColor(Sys(COLOR_HIGHLIGHT));

  m_csPropertyPage[0].SetStandardValue(Sys(COLOR_BTNHIGHLIGHT));
  m_csPropertyPage[1].SetStandardValue(Sys(COLOR_BTNSHADOW));
  m_csPropertyPage[2].SetStandardValue(Sys(COLOR_3DDKSHADOW));
  m_clrTabBorder.SetStandardValue(Sys(COLOR_BTNSHADOW));
  m_clrTabSelectedBorder.SetStandardValue(Sys(COLOR_BTNSHADOW));
  m_clrTabHighlight.SetStandardValue(Sys(COLOR_BTNFACE));
  m_clrTabInnerHighlight.SetStandardValue(Sys(COLOR_BTNFACE));

  const COLORREF excel[6] = {Sys(COLOR_BTNTEXT), Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNTEXT), kNone, kNone, kNone};
  for (int i = 0; i < 6; ++i) m_csExcelSelected[i].SetStandardValue(excel[i]);
  for (int i = 0; i < 6; ++i) m_csExcelNormal[i].SetStandardValue(excel[i]);
  m_csExcelNormal[3].SetStandardValue(Sys(COLOR_WINDOW));
  m_csExcelNormal[4].SetStandardValue(Sys(COLOR_BTNSHADOW));

  m_clrButtonSelected.SetStandardValue(Sys(COLOR_BTNFACE));
  m_clrButtonHighlighted.SetStandardValue(Sys(COLOR_BTNFACE));
  m_clrButtonPressed.SetStandardValue(Sys(COLOR_BTNFACE));
  m_clrButtonNormal.SetStandardValue(Sys(COLOR_BTNFACE));
  if (OwnerAppearance() == kAppearanceExcel) m_clrButtonSelected.SetStandardValue(Sys(COLOR_WINDOW));

  m_clrAutoHideFace.SetStandardFrom(m_clrHeaderFace);
}

void CTKTabColorSetDefault::RefreshMetrics() {
  CTKTabPaintManagerColorSet::RefreshMetrics();
  m_clrStateButtonSelected.SetStandardColor(kDither);
  m_clrStateButtonFrame.SetStandardColors(Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
  const COLORREF selected[6] = {Sys(COLOR_BTNTEXT), Sys(COLOR_BTNTEXT),    Sys(COLOR_BTNTEXT),
                                Sys(COLOR_WINDOW),  Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW)};
  for (int i = 0; i < 6; ++i) {
    m_csExcelSelected[i].SetStandardValue(selected[i]);
    m_csExcelNormal[i].SetStandardValue(i < 3 ? selected[i] : kNone);
  }
  if (OwnerAppearance() == kAppearanceExcel) {
    m_clrButtonSelected.SetStandardValue(Sys(COLOR_BTNFACE));
    m_clrButtonNormal.SetStandardValue(Sys(COLOR_WINDOW));
    m_clrFrameBorder.SetStandardValue(Sys(COLOR_BTNTEXT));
  }
}

void CTKTabColorSetVisualStudio2003::RefreshMetrics() {
  CTKTabColorSetDefault::RefreshMetrics();
  const int nAppearance = OwnerAppearance();
  if (nAppearance != kAppearanceExcel && nAppearance != kAppearanceStateButtons)
    m_clrHeaderFace.SetStandardColor(Sys(kToolkitHeaderVs2003));
  if (nAppearance == kAppearanceVisualStudio) {
    m_clrNormalText.SetStandardValue(Sys(kToolkitTextVs2003));
    m_clrInactiveText.SetStandardValue(Sys(kToolkitTextVs2003));
  }
  if (CTKDrawHelpers::IsLowResolution())
    m_clrAutoHideFace.SetStandardColor(Sys(COLOR_BTNFACE));
  else
    m_clrAutoHideFace.SetStandardColor(m_clrHeaderFace.clrDark);
}

void CTKTabColorSetOffice2003::RefreshMetrics() {
  CTKTabColorSetDefault::RefreshMetrics();
  m_bLunaTheme = FALSE;
  m_clrHeaderFace.SetStandardColors(Sys(COLOR_BTNFACE),
                                    CTKColorManager::MixColors(Sys(COLOR_BTNFACE), Sys(COLOR_WINDOW), 205));
  m_clrStateButtonSelected.SetStandardColor(Sys(kToolkitHotFace));
  m_clrStateButtonFrame.SetStandardColor(Sys(kToolkitStateFrame));
  m_clrButtonHighlighted.SetStandardValue(Sys(kToolkitHotFace));
  m_clrButtonPressed.SetStandardValue(Sys(kToolkitPressed));
  m_clrHighlightText.SetStandardValue(Sys(COLOR_BTNTEXT));
  m_clrNavigateButtonBorder.SetStandardValue(kNone);

  const SchemeColors* pScheme = LunaColorsDisabled() ? nullptr : SchemeOf(GetColorManager()->GetCurrentTheme());
  if (pScheme) {
    ApplyScheme(*this, *pScheme);
    m_bLunaTheme = TRUE;
    m_clrButtonPressed.SetStandardValue(RGB(254, 142, 75));
  } else {
    m_clrButtonSelected.SetStandardValue(Sys(kToolkitHotFace));
  }
  for (int i = 0; i < 6; ++i) {
    m_csExcelSelected[i].SetStandardValue(i < 3 ? m_clrFrameBorder.GetColor() : kNone);
    m_csExcelNormal[i].SetStandardValue(m_csExcelSelected[i].GetColor());
  }
  m_clrAutoHideFace.SetStandardFrom(m_clrHeaderFace);
  if (OwnerAppearance() == kAppearanceStateButtons) {
    m_clrHeaderFace.SetStandardColor(Sys(COLOR_BTNFACE));
    m_clrAutoHideFace.SetStandardColor(Sys(COLOR_BTNFACE));
  }
}

COLORREF CTKTabColorSetOffice2003::FillItem(CDC* pDC, CRect rc, const TKTabItemLook& look) {
  COLORREF clr = GetItemColor(look);
  if (look.bPressed)
    clr = m_clrButtonPressed.GetColor();
  else if (look.bHot)
    clr = m_clrButtonHighlighted.GetColor();
  if (clr == kNone) return clr;
  FillGradient(pDC, rc, CTKColorManager::MixColors(clr, RGB(255, 255, 255), 300), clr, look.nPosition);
  return clr;
}

void CTKTabColorSetVisualStudio2005::RefreshMetrics() {
  CTKTabColorSetOffice2003::RefreshMetrics();
  m_bGradientItems = FALSE;
  if (m_bLunaTheme) return;
  m_clrButtonSelected.SetStandardValue(Sys(COLOR_WINDOW));
  m_clrSelectedText.SetStandardValue(Sys(COLOR_WINDOWTEXT));
  m_clrButtonHighlighted.SetStandardValue(Sys(kToolkitHotFace));
  m_clrButtonPressed.SetStandardValue(Sys(kToolkitPressed));
  m_clrHighlightText.SetStandardValue(Sys(COLOR_BTNTEXT));
  const int nTheme = GetColorManager()->GetCurrentTheme();
  if (nTheme == 1 || nTheme == 2) {
    m_clrHeaderFace.SetStandardColor(RGB(228, 226, 213));
    m_bGradientItems = TRUE;
  } else if (nTheme == 3) {
    m_clrButtonNormal.SetStandardValue(RGB(245, 245, 248));
    m_clrHeaderFace.SetStandardColor(RGB(238, 238, 238));
    m_bGradientItems = TRUE;
  }
  m_clrTabSelectedBorder.SetStandardValue(Sys(kToolkitBorderVs2005));
  m_clrFrameBorder.SetStandardValue(Sys(kToolkitBorderVs2005));
}

COLORREF CTKTabColorSetVisualStudio2005::FillItem(CDC* pDC, CRect rc, const TKTabItemLook& look) {
  if (m_bLunaTheme || m_bGradientItems) return CTKTabColorSetOffice2003::FillItem(pDC, rc, look);
  return CTKTabPaintManagerColorSet::FillItem(pDC, rc, look);
}

COLORREF CTKTabColorSetVisualStudio2008::FillItem(CDC* pDC, CRect rc, const TKTabItemLook& look) {
  COLORREF clr = GetItemColor(look);
  if (look.bHot && !look.bSelected) clr = m_clrButtonHighlighted.GetColor();
  if (clr == kNone) return clr;
  if (m_bGradientItems || look.bSelected)
    FillGradient(pDC, rc, kVs2008GradientLight, clr, look.nPosition);
  else
    pDC->FillSolidRect(rc, clr);
  return clr;
}

void CTKTabColorSetVisualStudio2008::RefreshMetrics() {
  CTKTabColorSetOffice2003::RefreshMetrics();
  m_bGradientItems = FALSE;
  if (m_bLunaTheme) return;
  m_clrButtonSelected.SetStandardValue(Sys(COLOR_BTNFACE));
  m_clrButtonNormal.SetStandardValue(Sys(COLOR_BTNFACE));
  m_clrHeaderFace.SetStandardColor(Sys(COLOR_BTNFACE));
  m_clrButtonHighlighted.SetStandardValue(Sys(COLOR_WINDOW));
  m_clrButtonPressed.SetStandardValue(Sys(kToolkitPressed));
  m_clrSelectedText.SetStandardValue(Sys(COLOR_WINDOWTEXT));
  m_clrHighlightText.SetStandardValue(Sys(COLOR_BTNTEXT));
  m_clrTabSelectedBorder.SetStandardValue(Sys(kToolkitBorderVs2005));
  m_clrFrameBorder.SetStandardValue(Sys(kToolkitBorderVs2005));
  struct ThemeRow {
    int nTheme;
    COLORREF selected, hot, border;
  };
  static constexpr ThemeRow kRows[] = {
      {2, RGB(141, 198, 182), RGB(175, 175, 142), RGB(147, 160, 112)},
      {3, RGB(225, 226, 236), RGB(255, 201, 128), RGB(147, 145, 176)},
      {5, RGB(250, 230, 210), RGB(129, 208, 241), RGB(105, 161, 191)},
      {1, RGB(193, 210, 238), RGB(167, 191, 227), RGB(152, 181, 226)},
      {4, RGB(193, 210, 238), RGB(167, 191, 227), RGB(152, 181, 226)},
  };
  const int nTheme = GetColorManager()->GetCurrentTheme();
  for (const ThemeRow& row : kRows) {
    if (row.nTheme != nTheme) continue;
    m_clrButtonSelected.SetStandardValue(row.selected);
    m_clrButtonHighlighted.SetStandardValue(row.hot);
    m_clrFrameBorder.SetStandardValue(row.border);
    if (nTheme == 5) m_clrButtonNormal.SetStandardValue(RGB(152, 180, 210));
    m_bGradientItems = TRUE;
    m_clrTabSelectedBorder.SetStandardValue(row.border);
  }
}

CTKTabColorSetVisualStudio2010::CTKTabColorSetVisualStudio2010(BOOL bWhiteSelection)
    : m_bWhiteSelection(bWhiteSelection) {
  // A 4 x 4 pattern, top-down, row by row: darker and lighter specks on
  // the header colour.
  DWORD pixels[16];
  for (DWORD& pixel : pixels) pixel = ToPixel(kVs2010HeaderBase);
  pixels[0] = pixels[10] = ToPixel(kVs2010HeaderDark);
  pixels[4] = pixels[14] = ToPixel(kVs2010HeaderLight);
  LPBYTE pBits = nullptr;
  HBITMAP hBitmap = CTKImageManager::CreateDIB32(nullptr, 4, -4, &pBits);
  if (hBitmap && pBits) {
    std::memcpy(pBits, pixels, sizeof(pixels));
    CBitmap bitmap;
    bitmap.Attach(hBitmap);
    m_brushHeader.CreatePatternBrush(&bitmap);
  } else if (hBitmap) {
    ::DeleteObject(hBitmap);
  }
}

CTKTabColorSetVisualStudio2010::~CTKTabColorSetVisualStudio2010() = default;

void CTKTabColorSetVisualStudio2010::FillHeader(CDC* pDC, CRect rc, CTKTabManager* pTabManager) {
  if (!m_brushHeader.GetSafeHandle()) {
    CTKTabColorSetVisualStudio2008::FillHeader(pDC, rc, pTabManager);
    return;
  }
  pDC->FillRect(rc, &m_brushHeader);
}

COLORREF CTKTabColorSetVisualStudio2010::FillItem(CDC* pDC, CRect rc, const TKTabItemLook& look) {
  if (look.bSelected) {
    const COLORREF clr = GetItemColor(look);
    if (clr == kNone) return clr;
    pDC->FillSolidRect(rc, clr);
    if (m_bVista && !m_bWhiteSelection) {
      // The half toward the header's outer edge.
      CRect rcHalf = rc;
      switch (static_cast<TKTabPosition>(look.nPosition)) {
        case TKTabPosition::Top: rcHalf.bottom = rc.top + rc.Height() / 2; break;
        case TKTabPosition::Bottom: rcHalf.top = rc.bottom - rc.Height() / 2; break;
        case TKTabPosition::Left: rcHalf.right = rc.left + rc.Width() / 2; break;
        case TKTabPosition::Right: rcHalf.left = rc.right - rc.Width() / 2; break;
      }
      FillGradient(pDC, rcHalf, kVs2010SelectedLight, kVs2010SelectedDark, look.nPosition);
    }
    return clr;
  }
  if (look.bHot) {
    const COLORREF clr = m_clrButtonHighlighted.GetColor();
    if (clr != kNone) FillGradient(pDC, rc, kVs2010HotLight, clr, look.nPosition);
    return clr;
  }
  return CTKTabPaintManagerColorSet::FillItem(pDC, rc, look);
}

void CTKTabColorSetVisualStudio2010::RefreshMetrics() {
  CTKTabColorSetVisualStudio2008::RefreshMetrics();
  m_bVista = GetOSVersionInfo()->IsWinVistaOrLater();
  m_clrInactiveText.SetStandardValue(RGB(206, 212, 221));
  m_clrDisabledText.SetStandardValue(RGB(206, 212, 221));
  m_clrSelectedText.SetStandardValue(RGB(0, 0, 0));
  m_clrHighlightText.SetStandardValue(RGB(255, 255, 255));
  m_clrNormalText.SetStandardValue(RGB(255, 255, 255));
  m_clrButtonNormal.SetStandardValue(RGB(74, 93, 128));
  m_clrButtonSelected.SetStandardValue(m_bWhiteSelection ? RGB(255, 255, 255) : RGB(255, 232, 166));
  m_clrButtonHighlighted.SetStandardValue(RGB(95, 107, 117));
  m_clrButtonPressed.SetStandardValue(RGB(255, 232, 166));
  m_clrHeaderFace.SetStandardColor(RGB(45, 63, 92));
  m_clrAutoHideFace.SetStandardColor(RGB(45, 63, 92));
  m_clrNavigateButtonBorder.SetStandardValue(RGB(229, 195, 101));
  m_clrTabSelectedBorder.SetStandardValue(RGB(47, 65, 95));
  m_clrFrameBorder.SetStandardValue(RGB(47, 65, 95));
  m_clrHotFrame.SetStandardValue(RGB(155, 167, 183));
  m_clrTabBorder.SetStandardValue(RGB(155, 167, 183));
  m_clrTabHighlight.SetStandardValue(RGB(41, 58, 86));
  m_clrTabInnerHighlight.SetStandardValue(RGB(41, 58, 86));
  if (!m_bVista) {
    m_clrButtonHighlighted.SetStandardValue(RGB(74, 93, 115));
    m_clrButtonNormal.SetStandardValue(RGB(57, 81, 115));
    m_clrButtonSelected.SetStandardValue(m_bWhiteSelection ? RGB(255, 255, 255) : RGB(255, 243, 206));
  }
}

namespace {

// The store when it holds a package, else null.
CTKResourceImages* LoadedImages() {
  CTKResourceImages* pImages = GetResourceImages();
  return pImages && pImages->IsLoaded() ? pImages : nullptr;
}

// One colour read from the package; a missing key keeps what the entry
// held (the scheme's value).
struct PackageColor {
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

constexpr PackageColor kAccessColors[] = {
    {&CTKTabPaintManagerColorSet::m_clrFrameBorder, u"TabManager", u"AccessBorder"},
    {&CTKTabPaintManagerColorSet::m_clrTabSelectedBorder, u"TabManager", u"AccessBorder"},
};

void ReadColor(CTKResourceImages* pImages, CTKPaintManagerColor& clr, const char16_t* section, const char16_t* key) {
  clr.SetStandardValue(pImages->GetIniColor(section, key, clr.GetStandardColor()));
}

void ReadColors(CTKResourceImages* pImages, CTKTabPaintManagerColorSet& set, const PackageColor* pColors,
                size_t nCount) {
  for (size_t i = 0; i < nCount; ++i) ReadColor(pImages, set.*(pColors[i].pEntry), pColors[i].section, pColors[i].key);
}

// A face of one colour from the package (both ends), kept when missing.
void ReadFace(CTKResourceImages* pImages, CTKPaintManagerColorGradient& face, const char16_t* section,
              const char16_t* key) {
  const COLORREF clr = pImages->GetIniColor(section, key, kNone);
  if (clr != kNone) face.SetStandardColor(clr);
}

// The navigate-button faces of the package and their sizing margins.
constexpr const char16_t* kNavigateImage = u"TOOLBARBUTTONS22";
constexpr int kNavigateImageStates = 4;
constexpr int kNavigateStateHot = 0;
constexpr int kNavigateStatePressed = 1;
constexpr int kNavigateMargin = 8;
constexpr COLORREF kGlyphOnFace = RGB(0, 0, 0);

}  // namespace

void CTKTabColorSetOffice2007::RefreshMetrics() {
  // Without theme images (and for every key a package lacks): the Office
  // 2003 blue scheme.
  CTKTabColorSetOffice2003::RefreshMetrics();
  ApplyScheme(*this, kSchemeBlue);
  m_clrAutoHideFace.SetStandardFrom(m_clrHeaderFace);
  m_clrButtonPressed.SetStandardValue(Sys(kToolkitPressed));
  m_clrHighlightText.SetStandardValue(Sys(COLOR_BTNTEXT));
  m_bLunaTheme = TRUE;
  if (CTKResourceImages* pImages = LoadedImages()) {
    ReadColors(pImages, *this, kOffice2007Colors, std::size(kOffice2007Colors));
    ReadColor(pImages, m_csPropertyPage[2], u"TabManager", u"DarkShadow");
    ReadColor(pImages, m_csPropertyPage[1], u"TabManager", u"LightShadow");
    m_clrTabInnerHighlight.SetStandardValue(RGB(255, 255, 255));
    ReadFace(pImages, m_clrHeaderFace, u"Ribbon", u"RibbonFace");
    ReadFace(pImages, m_clrAutoHideFace, u"Ribbon", u"RibbonFace");
    ReadColor(pImages, m_clrNavigateButtonBorder, u"Window", u"WindowFrame");
  }
  m_clrNavigateButtonText.SetStandardValue(m_clrNormalText.GetColor());
}

void CTKTabColorSetOffice2007Access::RefreshMetrics() {
  CTKTabColorSetOffice2007::RefreshMetrics();
  CTKResourceImages* pImages = LoadedImages();
  if (!pImages) return;
  m_clrNormalText.SetStandardValue(RGB(0, 0, 0));
  m_clrSelectedText.SetStandardValue(RGB(0, 0, 0));
  m_clrHighlightText.SetStandardValue(RGB(0, 0, 0));
  ReadColors(pImages, *this, kAccessColors, std::size(kAccessColors));
  ReadFace(pImages, m_clrHeaderFace, u"TabManager", u"AccessHeader");
  ReadFace(pImages, m_clrAutoHideFace, u"TabManager", u"AccessHeader");
  ReadColor(pImages, m_clrNavigateButtonText, u"Ribbon", u"TabNormalText");
}

// ---- navigate-button faces ----

void CTKTabColorSetDefault::FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) {
  if (IsButtonPressed(pButton)) {
    Frame(pDC, rc, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
    rc.OffsetRect(1, 1);
  } else if (IsButtonHot(pButton)) {
    Frame(pDC, rc, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNSHADOW));
  }
  pDC->SetTextColor(Sys(COLOR_BTNTEXT));
}

void CTKTabColorSetVisualStudio2003::FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) {
  const int nAppearance = OwnerAppearance();
  if (nAppearance == kAppearanceStateButtons || nAppearance == kAppearanceExcel) {
    CTKTabColorSetDefault::FillNavigateButton(pDC, pButton, rc);
    return;
  }
  if (IsButtonPressed(pButton)) {
    Frame(pDC, rc, Sys(COLOR_BTNTEXT), Sys(COLOR_BTNFACE));
    rc.OffsetRect(1, 1);
  } else if (IsButtonHot(pButton)) {
    Frame(pDC, rc, Sys(COLOR_BTNFACE), Sys(COLOR_BTNTEXT));
  }
  pDC->SetTextColor(Sys(kToolkitTextVs2003));
}

void CTKTabColorSetOffice2003::FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) {
  const BOOL bPressed = IsButtonPressed(pButton), bHot = IsButtonHot(pButton);
  // Pressed but dragged off the button: it shows the hot face.
  const BOOL bPressedFace = bPressed && bHot;
  const BOOL bHotFace = !bPressedFace && (bPressed || bHot);
  if (bPressedFace || bHotFace) {
    if (m_bLunaTheme) {
      if (bPressedFace)
        GetDrawHelpers()->GradientFill(pDC, rc, kNavigatePressedLight, kNavigatePressedDark, FALSE);
      else
        GetDrawHelpers()->GradientFill(pDC, rc, kNavigateHotLight, kNavigateHotDark, FALSE);
      const COLORREF clrFrame = m_clrNavigateButtonBorder.GetColor();
      Frame(pDC, rc, clrFrame, clrFrame);
    } else {
      pDC->FillSolidRect(rc, Sys(bPressedFace ? kToolkitNavigatePressedFace : kToolkitNavigateHotFace));
      const COLORREF clrFrame = Sys(bPressedFace ? kToolkitNavigatePressedFrame : kToolkitNavigateHotFrame);
      Frame(pDC, rc, clrFrame, clrFrame);
    }
  }
  COLORREF clrGlyph = Sys(COLOR_BTNTEXT);
  if (bPressed && bHot)
    clrGlyph = Sys(kToolkitNavigatePressedGlyph);
  else if (bHot)
    clrGlyph = Sys(kToolkitNavigateHotGlyph);
  pDC->SetTextColor(clrGlyph);
}

void CTKTabColorSetOffice2007::FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) {
  CTKResourceImages* pImages = LoadedImages();
  CTKResourceImage* pImage = pImages ? pImages->GetImage(kNavigateImage) : nullptr;
  if (!pImage) {
    CTKTabColorSetDefault::FillNavigateButton(pDC, pButton, rc);
    return;
  }
  const BOOL bPressed = IsButtonPressed(pButton), bHot = IsButtonHot(pButton);
  if (bPressed || bHot) {
    const int nState = bPressed ? kNavigateStatePressed : kNavigateStateHot;
    const CRect rcMargins(kNavigateMargin, kNavigateMargin, kNavigateMargin, kNavigateMargin);
    pImage->DrawImage(pDC, rc, pImage->GetStateRect(nState, kNavigateImageStates), rcMargins);
    pDC->SetTextColor(kGlyphOnFace);
    return;
  }
  // An item's own button keeps the item's text colour.
  const COLORREF clrText = m_clrNavigateButtonText.GetColor();
  if (!pButton->GetItem() && clrText != kNone) pDC->SetTextColor(clrText);
}

void CTKTabColorSetVisualStudio2010::FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) {
  const BOOL bPressed = IsButtonPressed(pButton), bHot = IsButtonHot(pButton);
  if (bPressed || bHot) {
    pDC->FillSolidRect(rc, bPressed ? kVs2010NavigatePressed : kVs2010NavigateHot);
    const COLORREF clrFrame = m_clrNavigateButtonBorder.GetColor();
    Frame(pDC, rc, clrFrame, clrFrame);
    pDC->SetTextColor(kVs2010GlyphOnFace);
    return;
  }
  COLORREF clrGlyph = kVs2010GlyphLight;
  if (CTKTabManagerItem* pItem = pButton->GetItem()) {
    CTKTabManager* pManager = pButton->GetTabManager();
    if (pManager && pManager->GetSelectedItem() == pItem)
      clrGlyph = kVs2010GlyphSelectedItem;
    else if (!pManager || pManager->GetHighlighted() != pItem)
      clrGlyph = kVs2010GlyphItem;
  }
  pDC->SetTextColor(clrGlyph);
}

std::unique_ptr<CTKTabPaintManagerColorSet> TKCreateTabColorSet(int nBit) {
  switch (TKTabColorSetFromBit(nBit)) {
    case TKTabColorSet::VisualStudio2003: return std::make_unique<CTKTabColorSetVisualStudio2003>();
    case TKTabColorSet::Office2003: return std::make_unique<CTKTabColorSetOffice2003>();
    case TKTabColorSet::WinNative: return std::make_unique<CTKTabColorSetWinNative>();
    case TKTabColorSet::VisualStudio2005: return std::make_unique<CTKTabColorSetVisualStudio2005>();
    case TKTabColorSet::Office2007: return std::make_unique<CTKTabColorSetOffice2007>();
    case TKTabColorSet::VisualStudio2008: return std::make_unique<CTKTabColorSetVisualStudio2008>();
    case TKTabColorSet::Office2007Access: return std::make_unique<CTKTabColorSetOffice2007Access>();
    case TKTabColorSet::VisualStudio2010: return std::make_unique<CTKTabColorSetVisualStudio2010>(FALSE);
    case TKTabColorSet::Default: break;
  }
  return std::make_unique<CTKTabColorSetDefault>();
}
