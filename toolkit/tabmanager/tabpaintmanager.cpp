#include "toolkit/tabmanager/tabpaintmanager.h"

#include <algorithm>

#include "platform/window/winuser.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/tabmanager/tabmanager.h"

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

void CTKTabPaintManager::FillMetrics(TKTabMetrics& m) const {
  auto margin = [](const CRect& rc) { return TKTabMargin{rc.left, rc.top, rc.right, rc.bottom}; };
  m.position = static_cast<TKTabPosition>(m_nPosition);
  m.layout = static_cast<TKTabLayout>(m_nLayout);
  m.bShowTabs = m_bShowTabs;
  m.bStaticFrame = m_bStaticFrame;
  m.controlMargin = margin(m_rcControlMargin);
  m.clientMargin = margin(m_rcClientMargin);
  m.buttonMargin = margin(m_rcButtonMargin);
  m.headerMargin = margin(m_pAppearanceSet->GetHeaderMargin());
  m.clientFrame = m_clientFrame;
  // The style's pane draws its own frame, wider than the three lines.
  m.bEnlargeClientMargin =
      m_pColorSet->IsVisualStyle() && (m_nAppearance == TKTabAppearanceNumber(TKTabAppearance::PropertyPage) ||
                                       m_nAppearance == TKTabAppearanceNumber(TKTabAppearance::PropertyPageSelected));
  m.nFixedItemLength = m_nFixedTabWidth;
  m.nMinItemLength = m_nMinTabWidth;
  m.nMaxItemLength = m_nMaxTabWidth;
  m.nExtraItemLength = m_nItemExtraLength;
  m.nHeaderHeight = m_pAppearanceSet->m_nButtonHeight;
  m.nRowSpacing = m_pAppearanceSet->m_nRowMargin;
  m.bMultiRowJustify = m_bMultiRowJustified;
  m.bMultiRowFixedSelection = m_bMultiRowFixedSelection;
  m.bHotTracking = m_bHotTracking;
  m.bSelectOnButtonDown = m_bSelectOnButtonDown;
  m.toolTipMode = m_toolTipBehaviour;
  m.szNavigateButton = m_szNavigateButton;
}

void CTKTabPaintManager::RepositionTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect rcControl) {
  if (m_pAppearanceSet->RepositionTabControl(pTabManager, pDC, rcControl)) return;
  TKTabMetrics metrics;
  FillMetrics(metrics);
  CTKTabLayout::RepositionTabControl(pTabManager, pDC, rcControl, metrics, this);
}

int CTKTabPaintManager::GetItemLength(CDC* pDC, CTKTabManagerItem* pItem) {
  CTKFontDC font(pDC, &m_fntNormal);
  CString strCaption = pItem->GetCaption();
  if (m_bStripMnemonics || !m_bDrawTextNoPrefix) CTKDrawHelpers::StripMnemonics(strCaption);
  const int nText = strCaption.IsEmpty() ? 0 : static_cast<int>(pDC->GetTextExtent(strCaption).cx);
  const int nLength = nText + m_rcButtonTextPadding.left + m_rcButtonTextPadding.right;
  TKTabMetrics metrics;
  FillMetrics(metrics);
  return CTKTabLayout::ClampItemLength(metrics, nLength, m_nMinTabWidth, m_nMaxTabWidth);
}

TKTabItemLook CTKTabPaintManager::GetItemLook(CTKTabManagerItem* pItem) const {
  CTKTabManager* pManager = pItem->GetTabManager();
  TKTabItemLook look;
  look.bSelected = pManager && pManager->GetSelectedItem() == pItem;
  look.bHot = pManager && pManager->GetHighlighted() == pItem;
  look.bPressed = pManager && pManager->GetPressed() == pItem;
  look.bFirstRow = pItem->GetRow() == 0;
  look.bFirst = pManager && pManager->GetItemCount() > 0 && pManager->GetItem(0) == pItem;
  look.bLast = pManager && pManager->GetItemCount() > 0 && pManager->GetItem(pManager->GetItemCount() - 1) == pItem;
  look.clrItem = pItem->GetColor();
  look.nPosition = m_nPosition;
  return look;
}

void CTKTabPaintManager::DrawSingleButton(CDC* pDC, CTKTabManagerItem* pItem) {
  const TKTabItemLook look = GetItemLook(pItem);
  m_pAppearanceSet->DrawItemShape(pDC, pItem->GetRect(), look);

  CTKTabManager* pManager = pItem->GetTabManager();
  COLORREF clrText = m_pColorSet->m_clrNormalText;
  if (!pItem->IsEnabled())
    clrText = m_pColorSet->m_clrDisabledText;
  else if (pManager && !pManager->IsActive())
    clrText = m_pColorSet->m_clrInactiveText;
  else if (look.bSelected)
    clrText = m_pColorSet->m_clrSelectedText;
  else if (look.bHot)
    clrText = m_pColorSet->m_clrHighlightText;
  CTKFontDC font(pDC, &m_fntNormal, clrText);

  CRect rc = pItem->GetRect();
  rc.left += m_rcButtonTextPadding.left + m_rcButtonMargin.left;
  rc.right -= m_rcButtonTextPadding.right + m_rcButtonMargin.right;
  rc.top += m_rcButtonMargin.top;
  rc.bottom -= m_rcButtonMargin.bottom;
  if (rc.IsRectEmpty()) return;
  CString strCaption = pItem->GetCaption();
  UINT nFormat = DT_SINGLELINE | m_nDrawTextFormat;
  if (m_bStripMnemonics) CTKDrawHelpers::StripMnemonics(strCaption);
  if (m_bDrawTextNoPrefix || m_bStripMnemonics) nFormat |= DT_NOPREFIX;
  if (m_bDrawTextPathEllipsis) {
    DrawTextPathEllipsis(pDC, pManager, strCaption, rc, nFormat);
  } else {
    if (m_bDrawTextEndEllipsis) nFormat |= DT_END_ELLIPSIS;
    pDC->DrawText(strCaption, rc, nFormat);
  }
}

void CTKTabPaintManager::DrawTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect rc) {
  if (m_pAppearanceSet->DrawTabControl(pTabManager, pDC, rc)) return;
  pDC->SetBkMode(TRANSPARENT);
  const auto position = static_cast<TKTabPosition>(m_nPosition);
  if (m_bStaticFrame) {
    pDC->Draw3dRect(rc, m_pColorSet->m_clrFrameBorder, m_pColorSet->m_clrFrameBorder);
    rc.DeflateRect(1, 1);
    pDC->Draw3dRect(rc, m_pColorSet->m_clrControlFace, m_pColorSet->m_clrControlFace);
    CTKTabLayout::DeflateTurned(rc, TKTabMargin{1, 0, 1, 1}, position);
  }
  if (m_bFillBackground && m_pColorSet->m_clrControlFace.GetColor() != CTKPaintManagerColor::kNone)
    pDC->FillSolidRect(rc, m_pColorSet->m_clrControlFace);
  CTKTabLayout::DeflateTurned(
      rc, TKTabMargin{m_rcControlMargin.left, m_rcControlMargin.top, m_rcControlMargin.right, m_rcControlMargin.bottom},
      position);
  if (m_bFillBackground) m_pAppearanceSet->FillTabControl(pTabManager, pDC, rc);

  CRect rcClip;
  pDC->GetClipBox(rcClip);
  if (m_bClipHeader) rcClip.IntersectRect(rcClip, pTabManager->GetHeaderRect());
  if (!rcClip.IsRectEmpty() && m_bShowTabs) DrawRows(pTabManager, pDC, rcClip);

  // The header's own buttons, from the last to the first.
  CTKTabManagerNavigateButtons& buttons = pTabManager->GetNavigateButtons();
  for (INT_PTR i = buttons.GetSize() - 1; i >= 0; --i) {
    const CRect rcButton = buttons[i]->GetRect();
    if (!rcButton.IsRectEmpty()) DrawNavigateButton(pDC, buttons[i], rcButton);
  }
}

void CTKTabPaintManager::DrawNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect rc) {
  const COLORREF clrOldText = pDC->GetTextColor();
  m_pColorSet->FillNavigateButton(pDC, pButton, rc);
  pButton->DrawGlyph(pDC, rc, pButton->IsEnabled());
  pDC->SetTextColor(clrOldText);
}

void CTKTabPaintManager::DrawRows(CTKTabManager* pTabManager, CDC* pDC, const CRect& rcClip) {
  const int nSaved = pDC->SaveDC();
  if (m_bClipHeader) {
    pDC->IntersectClipRect(rcClip);
    m_pColorSet->FillFramePart(pDC, rcClip, pTabManager);
  }
  CTKTabManagerItem* pSelected = pTabManager->GetSelectedItem();
  auto draw = [&](CTKTabManagerItem* pItem) {
    if (!pItem->IsVisible()) return;
    CRect rcDraw = pItem->GetRect();
    rcDraw.InflateRect(2, 2);
    CRect rcMeet;
    if (rcMeet.IntersectRect(rcDraw, rcClip)) DrawSingleButton(pDC, pItem);
  };
  const int nRows = std::max(1, pTabManager->GetRowIndexer() ? pTabManager->GetRowIndexer()->GetRowCount() : 1);
  for (int nRow = nRows - 1; nRow >= 0; --nRow) {
    const int nCount = pTabManager->GetItemCount();
    // Tabs slanted at both ends overlap on both sides: each end's tabs lie
    // under those nearer the selected one.
    int nFrom = 0;
    if (m_pAppearanceSet->m_bButtonsReverseZOrder && pSelected && pSelected->GetRow() == nRow) {
      for (; nFrom < nCount && pTabManager->GetItem(nFrom) != pSelected; ++nFrom) {
        CTKTabManagerItem* pItem = pTabManager->GetItem(nFrom);
        if (pItem->GetRow() == nRow) draw(pItem);
      }
    }
    for (int i = nCount - 1; i >= nFrom; --i) {
      CTKTabManagerItem* pItem = pTabManager->GetItem(i);
      if (pItem != pSelected && pItem->GetRow() == nRow) draw(pItem);
    }
    if (pSelected && pSelected->GetRow() == nRow) draw(pSelected);
  }
  pDC->RestoreDC(nSaved);
}
