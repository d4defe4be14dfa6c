/*
 * Holds the colour table shared by the tab colour sets and the painting that reads it.
 * RefreshMetrics writes the standard values, and the fill methods fetch them at paint time, so a
 * set has to be refreshed before it paints. A derived set runs the base refresh first and then
 * overwrites what differs. The owning paint manager is optional: its options steer item colours,
 * gradient direction and appearance, and code that uses it has a fallback for a null owner.
 */
#include "toolkit/tabmanager/tabcolorset.h"

#include "platform/gdi/syscolors.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/tabmanager/tabappearance.h"
#include "toolkit/tabmanager/tabmanager.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

// Only a single listed bit converts: 0, 3 (two bits together) and 512 all give nullopt, so the
// cast cannot yield a value without a name in the enum.
std::optional<TKTabColorSet> TKTabColorSetFromBit(int nBit) {
  switch (nBit) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 32:
    case 64:
    case 128:
    case 256:
      return static_cast<TKTabColorSet>(nBit);
    default:
      return std::nullopt;
  }
}

BOOL CTKTabPaintManagerColorSet::IsButtonPressed(CTKTabManagerNavigateButton* pButton) {
  return pButton->IsEnabled() && pButton->IsPressed();
}

// The manager, not the button, remembers which button is highlighted, so hot is a pointer
// comparison; a button without a manager is never hot.
BOOL CTKTabPaintManagerColorSet::IsButtonHot(CTKTabManagerNavigateButton* pButton) {
  CTKTabManager* pManager = pButton->GetTabManager();
  return pButton->IsEnabled() && pManager && pManager->GetHighlightedNavigateButton() == pButton;
}

std::optional<TKTabAppearance> CTKTabPaintManagerColorSet::OwnerAppearance() const {
  if (!m_pPaintManager) return std::nullopt;
  return m_pPaintManager->GetAppearance();
}

// The owner's setting takes precedence; the colour manager's is consulted only when there is no
// owner.
BOOL CTKTabPaintManagerColorSet::LunaColorsDisabled() const {
  return m_pPaintManager ? m_pPaintManager->IsLunaColorsDisabled() : GetColorManager()->IsLunaColorsDisabled();
}

// With m_bOneNoteColors set, an item without its own colour yields kNone, so callers must test the
// result before filling with it.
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
  // Only a flat header in the plain button face may show the parent through. DrawParentBackground
  // stands last because it paints: when it returns false, the gradient below still covers the
  // header.
  if (clrLight == clrDark && clrLight == Sys(COLOR_BTNFACE) && pTabManager && pTabManager->DrawParentBackground(pDC, rc))
    return;
  FillGradient(pDC, rc, clrLight, clrDark, m_pPaintManager ? m_pPaintManager->GetPosition() : 0);
}

void CTKTabPaintManagerColorSet::FillClient(CDC* pDC, CRect rc, CTKTabManager* pTabManager) {
  TKTabItemLook selected;
  selected.bSelected = TRUE;
  CTKTabManagerItem* pItem = pTabManager ? pTabManager->GetSelectedItem() : nullptr;
  if (pItem) selected.clrItem = pItem->GetColor();
  // Without an item the selected face is read directly, because GetItemColor would return the
  // default kNone under m_bOneNoteColors and leave the client unfilled.
  const COLORREF clr = pItem ? GetItemColor(selected) : m_clrButtonSelected.GetColor();
  if (clr != kNone && !rc.IsRectEmpty()) pDC->FillSolidRect(rc, clr);
}

void CTKTabPaintManagerColorSet::FillStateButton(CDC* pDC, CRect rc, const TKTabItemLook& look) {
  const auto position = static_cast<TKTabPosition>(look.nPosition);
  const BOOL bHorizontal = position == TKTabPosition::Top || position == TKTabPosition::Bottom;
  if (!look.bSelected) {
    const COLORREF clrShadow = Sys(COLOR_BTNSHADOW), clrLight = Sys(COLOR_BTNHIGHLIGHT);
    if (bHorizontal) {
      // For a top header and rc (10,0)-(60,20), the shadow line is at x = 58 and the highlight at
      // x = 59, both from y = 2 for 16 pixels.
      pDC->FillSolidRect(rc.right - 2, rc.top + 2, 1, rc.Height() - 4, clrShadow);
      pDC->FillSolidRect(rc.right - 1, rc.top + 2, 1, rc.Height() - 4, clrLight);
    } else {
      pDC->FillSolidRect(rc.left + 2, rc.bottom - 2, rc.Width() - 4, 1, clrShadow);
      pDC->FillSolidRect(rc.left + 2, rc.bottom - 1, rc.Width() - 4, 1, clrLight);
    }
    return;
  }
  // An item without its own colour gets no face here, but the frame at the end is still drawn.
  if (m_pPaintManager && m_pPaintManager->m_bOneNoteColors) {
    if (look.clrItem != kNone) pDC->FillSolidRect(rc, look.clrItem);
  } else if (m_clrStateButtonSelected.clrLight.GetColor() == kDither) {
    // Alternate pixels of face and highlight, as an 8 x 8 pattern brush.
    static const WORD kChecker[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    // Each row of a monochrome bitmap is padded to a WORD, with its eight pixels in the low byte;
    // 0x55 and 0xAA are shifted by one pixel, which gives the checker.
    CBitmap bitmap;
    bitmap.CreateBitmap(8, 8, 1, 1, kChecker);
    CBrush brush;
    brush.CreatePatternBrush(&bitmap);
    // GDI paints the 0 bits of a monochrome pattern in the text colour and the 1 bits in the
    // background colour, so both are set before PatBlt and put back afterwards.
    const COLORREF clrOldText = pDC->SetTextColor(Sys(COLOR_BTNFACE));
    const COLORREF clrOldBack = pDC->SetBkColor(Sys(COLOR_BTNHIGHLIGHT));
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    pDC->PatBlt(rc.left, rc.top, rc.Width(), rc.Height(), PATCOPY);
    // The brush must leave the DC before it is destroyed at the end of this block.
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
  // The option flips whatever the position chose: a bottom header normally has its dark end on
  // top, and inverted it has the light end there.
  if (m_pPaintManager && m_pPaintManager->m_bInvertGradient) bReverse = !bReverse;
  if (bReverse)
    GetDrawHelpers()->GradientFill(pDC, rc, clrDark, clrLight, bHorizontal);
  else
    GetDrawHelpers()->GradientFill(pDC, rc, clrLight, clrDark, bHorizontal);
}

void CTKTabPaintManagerColorSet::RefreshMetrics() {
  // Comes first so that the Sys calls below read refreshed colours.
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
  // Normal tabs start as a copy of the selected entries; only 3 and 4 then differ, and entry 5
  // stays kNone.
  m_csExcelNormal[3].SetStandardValue(Sys(COLOR_WINDOW));
  m_csExcelNormal[4].SetStandardValue(Sys(COLOR_BTNSHADOW));

  m_clrButtonSelected.SetStandardValue(Sys(COLOR_BTNFACE));
  m_clrButtonHighlighted.SetStandardValue(Sys(COLOR_BTNFACE));
  m_clrButtonPressed.SetStandardValue(Sys(COLOR_BTNFACE));
  m_clrButtonNormal.SetStandardValue(Sys(COLOR_BTNFACE));
  // Has to follow the general assignment above. The appearance is read only here, so a change of
  // it takes effect with the next refresh.
  if (OwnerAppearance() == TKTabAppearance::Excel) m_clrButtonSelected.SetStandardValue(Sys(COLOR_WINDOW));

  // Copies the header face as it stands now, so a derived set that changes the header afterwards
  // has to copy it again.
  m_clrAutoHideFace.SetStandardFrom(m_clrHeaderFace);
}

COLORREF CTKTabPaintManagerColorSet::Sys(int nIndex) { return GetColorManager()->GetColor(nIndex); }

void CTKTabPaintManagerColorSet::Frame(CDC* pDC, const CRect& rc, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  if (clrTopLeft != kNone && clrBottomRight != kNone) pDC->Draw3dRect(rc, clrTopLeft, clrBottomRight);
}
