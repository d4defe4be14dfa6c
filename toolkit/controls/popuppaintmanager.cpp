/*
 * Draws the pop-up's background and its items from a set of fonts and colours held in the paint
 * manager. RefreshMetrics fills that set and has to run before the first drawing, and again when
 * system settings change. DrawItem reads the hot and pressed state from the item at each call, so
 * the paint manager keeps no state per item. A colour of -1 turns off the fill, frame or text
 * colour it stands for.
 */
#include "toolkit/controls/popuppaintmanager.h"

#include <algorithm>

#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/common/richrender.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/controls/popupcontrol.h"
#include "toolkit/controls/popupitem.h"

namespace {

// RGB() leaves the top byte zero, so this value cannot collide with a real colour, not even white.
constexpr COLORREF kNone = static_cast<COLORREF>(-1);

// Colour-manager indices of the system colours the plain look uses.
enum {
  kColorBtnFace = 15,
  kColorBtnShadow = 16,
  kColorBtnHighlight = 20,
  kColorBtnText = 18,
};

}  // namespace

std::optional<TKPopupTheme> TKPopupThemeFromNumber(int nTheme) {
  // The check relies on Office2000 being the lowest number and Plain the highest, with no gaps. 5
  // gives Plain, while -1 and 6 give no value. A look added after Plain must move the upper bound.
  if (nTheme < TKPopupThemeNumber(TKPopupTheme::Office2000) || nTheme > TKPopupThemeNumber(TKPopupTheme::Plain))
    return std::nullopt;
  return static_cast<TKPopupTheme>(nTheme);
}

COLORREF CTKPopupPaintManager::ManagerColor(int nIndex) { return GetColorManager()->GetColor(nIndex); }

void CTKPopupPaintManager::FillGradient(CDC* pDC, const CRect& rc, const CTKPaintManagerColorGradient& gradient,
                                        BOOL bHorizontal) {
  if (gradient.clrLight.GetColor() == kNone || gradient.clrDark.GetColor() == kNone) return;
  GetDrawHelpers()->FillGradientColor(pDC, rc, gradient, bHorizontal);
}

void CTKPopupPaintManager::Frame3d(CDC* pDC, const CRect& rc, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  if (clrTopLeft == kNone || clrBottomRight == kNone) return;
  pDC->Draw3dRect(rc, clrTopLeft, clrBottomRight);
}

// ---- the plain paint manager -----------------------------------------------------------------

void CTKPopupPaintManager::RefreshMetrics() {
  // The method may run repeatedly, and CreateFontIndirect needs an empty CFont each time.
  m_fntText.DeleteObject();
  LOGFONTW lf{};
  CTKDrawHelpers::GetIconLogFont(&lf);
  m_fntText.CreateFontIndirect(&lf);
  m_clrText = ManagerColor(kColorBtnText);
  m_clrBackground.SetStandardColor(ManagerColor(kColorBtnFace));
  m_clrFrame.SetStandardColor(ManagerColor(kColorBtnShadow));
  // With no fill colours, a plain button shows its state by its frame alone.
  m_clrButtonSelected = kNone;
  m_clrButtonPressed = kNone;
  // The two borders use the same colours in opposite order, so a pressed button looks sunken and a
  // hot one raised.
  m_clrButtonPressedBorder.SetStandardColors(ManagerColor(kColorBtnShadow), ManagerColor(kColorBtnHighlight));
  m_clrButtonSelectedBorder.SetStandardColors(ManagerColor(kColorBtnHighlight), ManagerColor(kColorBtnShadow));
}

BOOL CTKPopupPaintManager::DrawBackgroundImage(CDC* pDC, CTKPopupControl* pControl) {
  if (!pControl || pControl->GetBackgroundImage() <= 0) return FALSE;
  CTKImageManagerIcon* pImage =
      pControl->GetImageManager()->LookupIcon(static_cast<UINT>(pControl->GetBackgroundImage()), 0);
  if (pImage) pImage->DrawNormalAt(pDC, CPoint(0, 0));
  // TRUE is returned even if the lookup found no image, so a control with an image id never gets
  // the gradient and frame instead.
  return TRUE;
}

void CTKPopupPaintManager::DrawBackground(CDC* pDC, CTKPopupControl* pControl, CRect rc) {
  if (DrawBackgroundImage(pDC, pControl)) return;
  FillGradient(pDC, rc, m_clrBackground, TRUE);
  if (m_clrFrame.clrLight.GetColor() != kNone) Frame3d(pDC, rc, m_clrFrame.clrLight, m_clrFrame.clrDark);
}

void CTKPopupPaintManager::DrawButton(CDC* pDC, CTKPopupItem* pItem) {
  BOOL bPressed = pItem->IsPressed(), bHot = pItem->IsSelected();
  if (!bPressed && !bHot) return;
  CRect rc = pItem->GetRect();
  // A pressed button the mouse has left shows the hot colours.
  BOOL bDown = bPressed && bHot;
  COLORREF clrFill = bDown ? m_clrButtonPressed : m_clrButtonSelected;
  const CTKPaintManagerColorGradient& border = bDown ? m_clrButtonPressedBorder : m_clrButtonSelectedBorder;
  if (clrFill != kNone) pDC->FillSolidRect(rc, clrFill);
  Frame3d(pDC, rc, border.clrLight, border.clrDark);
}

void CTKPopupPaintManager::DrawItem(CDC* pDC, CTKPopupItem* pItem) {
  CRect rc = pItem->GetRect();
  if (pItem->GetBackgroundColor() != kNone) pDC->FillSolidRect(rc, pItem->GetBackgroundColor());
  if (pItem->GetBorderColor() != kNone) pDC->Draw3dRect(rc, pItem->GetBorderColor(), pItem->GetBorderColor());

  BOOL bHot = pItem->IsSelected(), bPressed = pItem->IsPressed();
  // An image takes the place of the caption: the branch returns before any text is drawn.
  if (CTKImageManagerIcon* pImage = pItem->GetImage()) {
    // Only the image moves by the offset. DrawButton reads the item's rectangle afresh, so the
    // button frame stays where it is.
    rc.OffsetRect(pItem->GetIconOffset());
    if (bHot && bPressed) {
      if (pItem->IsButton()) DrawButton(pDC, pItem);
      pImage->Draw(pDC, rc.TopLeft(), pImage->GetCheckedImage());
    } else if (!bHot && !bPressed) {
      pImage->Draw(pDC, rc.TopLeft(), pImage->GetNormalImage());
    } else {
      // Exactly one of the two states holds here: the mouse is merely over the item, or the item
      // was pressed and the mouse has since left it. Both show the hot image.
      if (pItem->IsButton()) DrawButton(pDC, pItem);
      pImage->Draw(pDC, rc.TopLeft(), pImage->GetHotImage());
    }
    return;
  }

  if (pItem->IsButton()) DrawButton(pDC, pItem);
  CString strCaption = pItem->GetCaption();
  if (strCaption.IsEmpty()) return;

  CFont* pFont = pItem->GetTextFont();
  // Declared before the CTKFontDC below so that it is destroyed after it and outlives its use in
  // the DC.
  CFont fntDraw;
  BOOL bUnderline = bHot && pItem->IsHyperLink() && pItem->IsUnderline();
  if ((bUnderline || pItem->IsBold()) && pFont && pFont->GetSafeHandle()) {
    LOGFONT lf{};
    pFont->GetLogFont(&lf);
    lf.lfUnderline = static_cast<BYTE>(bUnderline);
    lf.lfWeight = pItem->IsBold() ? FW_BOLD : FW_NORMAL;
    fntDraw.CreateFontIndirect(&lf);
    pFont = &fntDraw;
  }
  CTKFontDC font(pDC, pFont && pFont->GetSafeHandle() ? pFont : nullptr);

  if (CTKRichRender* pRender = pItem->GetRichTextRender()) {
    pRender->Draw(pDC, rc);
    return;
  }
  UINT nFormat = pItem->GetTextFormat();
  if ((nFormat & DT_VCENTER) && (nFormat & DT_WORDBREAK)) {
    // DrawText does not centre wrapped text vertically by itself.
    CRect rcText = rc;
    pDC->DrawText(strCaption, &rcText, nFormat | DT_CALCRECT);
    // Moving the top edge down centres the block. In an item from 10 to 70 with text 20 high, the
    // top becomes (10 + 70 - 20) / 2 = 30, so the text fills 30 to 50.
    rc.top = (rc.top + rc.bottom - rcText.Height()) / 2;
  }
  // Otherwise the text cells would paint over the item's background or button fill.
  pDC->SetBkMode(TRANSPARENT);
  COLORREF clrText = m_clrText;
  // The hover colour wins while the item is hot, then the item's own text colour, then the
  // manager's. A hot item without a hover colour keeps its normal one.
  if (bHot && pItem->GetHoverColor() != kNone) {
    clrText = pItem->GetHoverColor();
  } else if (pItem->GetTextColor() != kNone) {
    clrText = pItem->GetTextColor();
  }
  if (clrText != kNone) pDC->SetTextColor(clrText);
  pDC->DrawText(strCaption, &rc, nFormat);
}
