#include "toolkit/tabmanager/tabpaintmanager.h"

#include <algorithm>

#include "platform/window/winuser.h"
#include "toolkit/common/drawhelpers.h"

namespace {

constexpr LONG kBoldWeight = FW_BOLD;
constexpr LONG kNormalWeight = FW_NORMAL;
constexpr LONG kEscapementDown = 2700;
constexpr LONG kEscapementUp = 900;
constexpr LONG kVerticalOrientation = 900;
// Vertical fonts smaller than this read badly turned.
constexpr LONG kMinVerticalHeight = -11;
// The smoothing type the system answers when it offers ClearType.
constexpr UINT kSmoothingClearType = 2;

BOOL SystemOffersClearType() {
  UINT nType = 0;
  return ::SystemParametersInfo(SPI_GETFONTSMOOTHINGTYPE, 0, &nType, 0) && nType == kSmoothingClearType;
}

}  // namespace

CTKTabPaintManager::CTKTabPaintManager() {
  SetAppearance(TKTabAppearanceNumber(TKTabAppearance::PropertyPage));
  RefreshMetrics();
}

CTKTabPaintManager::~CTKTabPaintManager() = default;

CTKTabPaintManagerAppearanceSet* CTKTabPaintManager::SetAppearance(int nStyle) {
  m_nAppearance = nStyle;
  SetAppearanceSet(TKCreateTabAppearanceSet(nStyle));
  return m_pAppearanceSet.get();
}

void CTKTabPaintManager::SetAppearanceSet(std::unique_ptr<CTKTabPaintManagerAppearanceSet> pSet) {
  if (pSet) {
    m_pAppearanceSet = std::move(pSet);
    m_pAppearanceSet->SetOwner(this);
    m_pAppearanceSet->RefreshMetrics();
    SetColor(m_pAppearanceSet->GetDefaultColorSet());
  }
  OnPropertyChanged();
}

CTKTabPaintManagerColorSet* CTKTabPaintManager::SetColor(int nBit) {
  m_nColor = nBit;
  SetColorSet(TKCreateTabColorSet(nBit));
  return m_pColorSet.get();
}

void CTKTabPaintManager::SetColorSet(std::unique_ptr<CTKTabPaintManagerColorSet> pSet) {
  if (pSet) {
    m_pColorSet = std::move(pSet);
    m_pColorSet->SetOwner(this);
    m_pColorSet->RefreshMetrics();
  }
  OnPropertyChanged();
}

void CTKTabPaintManager::SetPosition(int nPosition) {
  m_nPosition = nPosition;
  OnPropertyChanged();
}

void CTKTabPaintManager::SetLayout(int nLayout) {
  m_nLayout = nLayout;
  OnPropertyChanged();
}

BOOL CTKTabPaintManager::IsLunaColorsDisabled() const {
  return m_bDisableLunaColors || GetColorManager()->IsLunaColorsDisabled();
}

void CTKTabPaintManager::RefreshMetrics() {
  if (m_bUseStandardFont) {
    LOGFONT lf{};
    if (::SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(LOGFONT), &lf, 0)) SetFontIndirect(&lf, TRUE);
  }
  if (m_pColorSet) m_pColorSet->RefreshMetrics();
  if (m_pAppearanceSet) m_pAppearanceSet->RefreshMetrics();
}

void CTKTabPaintManager::SetFontIndirect(const LOGFONT* pLogFont, BOOL bUseSystemFont) {
  m_bUseStandardFont = bUseSystemFont;
  if (!pLogFont) return;
  LOGFONT lf = *pLogFont;
  if (m_bClearTypeText && SystemOffersClearType()) lf.lfQuality = CLEARTYPE_QUALITY;

  m_fntNormal.DeleteObject();
  m_fntBold.DeleteObject();
  m_fntVerticalNormal.DeleteObject();
  m_fntVerticalBold.DeleteObject();

  lf.lfWeight = m_bBoldNormal ? kBoldWeight : kNormalWeight;
  m_fntNormal.CreateFontIndirect(&lf);
  lf.lfWeight = kBoldWeight;
  m_fntBold.CreateFontIndirect(&lf);

  const CString strFace = CTKDrawHelpers::GetDefaultFontFaceName();
  const int nFaceLength = std::min<int>(strFace.GetLength(), LF_FACESIZE - 1);
  std::copy_n(static_cast<LPCTSTR>(strFace), nFaceLength, lf.lfFaceName);
  lf.lfFaceName[nFaceLength] = 0;
  lf.lfOrientation = kVerticalOrientation;
  lf.lfEscapement = m_bVerticalTextTopToBottom ? kEscapementDown : kEscapementUp;
  if (lf.lfHeight < 0 && lf.lfHeight > kMinVerticalHeight) lf.lfHeight = kMinVerticalHeight;
  lf.lfWeight = m_bBoldNormal ? kBoldWeight : kNormalWeight;
  m_fntVerticalNormal.CreateFontIndirect(&lf);
  lf.lfWeight = kBoldWeight;
  m_fntVerticalBold.CreateFontIndirect(&lf);
}

void CTKTabPaintManager::DrawTextPathEllipsis(CDC* pDC, CTKTabManager* /*pTabManager*/, const CString& strText,
                                              CRect rc, UINT nFormat) {
  if (strText.Find(_T('\\')) >= 0) {
    pDC->DrawText(strText, rc, nFormat | DT_PATH_ELLIPSIS);
    return;
  }
  const CString strDots(_T("..."));
  // Widths as the text will show: without its prefix markers unless they
  // are drawn as they stand.
  auto width = [&](const CString& str) {
    if (nFormat & DT_NOPREFIX) return static_cast<int>(pDC->GetTextExtent(str).cx);
    CString strStripped = str;
    CTKDrawHelpers::StripMnemonics(strStripped);
    return static_cast<int>(pDC->GetTextExtent(strStripped).cx);
  };
  const int w = width(strDots);
  const int t = width(strText);
  const int avail = rc.Width();
  if (t <= avail) {
    pDC->DrawText(strText, rc, nFormat);
    return;
  }
  if (w >= avail) {
    pDC->DrawText(strDots, rc, nFormat);
    return;
  }
  const int nLength = strText.GetLength();
  auto parts = [&](int n) { return strText.Left(n - n / 2) + strDots + strText.Right(n / 2); };
  auto partsWidth = [&](int n) { return width(strText.Left(n - n / 2)) + width(strText.Right(n / 2)); };
  pDC->DrawText(parts(PathEllipsisKeep(nLength, t, avail - w, partsWidth)), rc, nFormat);
}

int CTKTabPaintManager::PathEllipsisKeep(int nLength, int nTextWidth, int nRoom,
                                         const std::function<int(int)>& partsWidth) {
  // The parts' widths need not add up to the text's (a split can cut a
  // doubled ampersand), so n stays within the text.
  const long long nGuess = nTextWidth > 0 ? static_cast<long long>(nRoom) * nLength / nTextWidth : 0;
  int n = static_cast<int>(std::clamp<long long>(nGuess, 0, nLength));
  while (n < nLength && partsWidth(n) < nRoom) ++n;
  while (n > 0 && partsWidth(n) > nRoom) --n;
  return n;
}
