/*
 * Paints a gallery's parts with colours, fonts and button faces taken from one command-bar look.
 * The look reaches the base scroll-bar painter as a theme source and stays here as a plain
 * pointer, and the drawing methods below do nothing when it is null. The inline scroller reads its
 * button heights from the metrics fields and its hot or pressed state from the gallery, so nothing
 * is remembered between paints.
 */
#include "toolkit/commandbars/gallerypaintmanager.h"

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/controlgallery.h"
#include "toolkit/common/painttheme.h"

namespace {

// Null when the look is null or does not also implement the theme source interface.
CTKPaintThemeSource* ThemeSourceOf(CTKBarPaintManager* pLook) { return dynamic_cast<CTKPaintThemeSource*>(pLook); }

// The look's font, or the stock GUI font for a look without one.
CFont* FontOr(CFont* pFont) {
  return pFont && pFont->GetSafeHandle() ? pFont
                                         : CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
}

}  // namespace

CTKControlGalleryPaintManager::CTKControlGalleryPaintManager(CTKBarPaintManager* pLook)
    : CTKScrollBarPaintManager(ThemeSourceOf(pLook)), m_pLook(pLook) {}

CTKControlGalleryPaintManager::~CTKControlGalleryPaintManager() = default;

void CTKControlGalleryPaintManager::DrawScrollBar(CDC* pDC, CTKScrollBase* pScrollBar) {
  CTKScrollBarPaintManager::DrawScrollBar(pDC, pScrollBar);
}

// The base runs first so that the gallery's sizes win. Values assigned to these three fields from
// outside are lost at the next refresh.
void CTKControlGalleryPaintManager::RefreshMetrics() {
  CTKScrollBarPaintManager::RefreshMetrics();
  m_cyUpButton = kUpButtonHeight;
  m_cyDownButton = kDownButtonHeight;
  m_cxScroller = kScrollerWidth;
}

void CTKControlGalleryPaintManager::DrawLabel(CDC* pDC, CRect rc, const CString& strCaption) {
  if (!m_pLook) return;
  pDC->FillSolidRect(rc, m_pLook->GetColor(m_colors.nLabelFill));
  pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, m_pLook->GetColor(m_colors.nLabelLine));
  CFont* pOld = pDC->SelectObject(FontOr(m_pLook->GetRegularBoldFont()));
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(m_pLook->GetColor(m_colors.nLabelText));
  // The inset applies on both sides: a heading 120 wide leaves 100 for the caption, and longer
  // text ends in an ellipsis.
  CRect rcText(rc.left + kLabelTextInset, rc.top, rc.right - kLabelTextInset, rc.bottom);
  pDC->DrawText(strCaption, rcText, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  pDC->SelectObject(pOld);
}

void CTKControlGalleryPaintManager::FillControl(CDC* pDC, CTKControlGallery* pGallery, CRect rc) {
  if (!m_pLook) return;
  pDC->FillSolidRect(rc, m_pLook->GetColor(m_colors.nFill));
  if (pGallery->GetShowBorders()) {
    const COLORREF clrBorder = m_pLook->GetColor(m_colors.nBorder);
    pDC->FillSolidRect(rc.left, rc.top, rc.Width(), 1, clrBorder);
    pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, clrBorder);
    pDC->FillSolidRect(rc.left, rc.top, 1, rc.Height(), clrBorder);
    pDC->FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), clrBorder);
  }
  // One row above the bottom border, so both lines can show: with rc.bottom at 100 the separator
  // fills row 98 and the border row 99.
  if (pGallery->IsFollowedByControl())
    pDC->FillSolidRect(rc.left, rc.bottom - 2, rc.Width(), 1, m_pLook->GetColor(m_colors.nSeparator));
}

void CTKControlGalleryPaintManager::DrawPopupScrollButtons(CDC* pDC, CTKControlGallery* pGallery) {
  if (!m_pLook) return;
  const CRect rcColumn = pGallery->GetScrollBarRect();
  if (rcColumn.IsRectEmpty()) return;
  pDC->FillSolidRect(rcColumn, m_pLook->GetColor(m_colors.nScrollerFill));
  const int nTop = rcColumn.top;
  // Two fixed-height buttons, then the rest of the column: with top 0 and heights of 19 they span
  // 0-19, 19-38 and 38 to the bottom. A column no taller than 38 leaves the last part empty, and
  // the loop skips it.
  const CRect rcParts[] = {
      CRect(rcColumn.left, nTop, rcColumn.right, nTop + m_cyUpButton),
      CRect(rcColumn.left, nTop + m_cyUpButton, rcColumn.right, nTop + m_cyUpButton + m_cyDownButton),
      CRect(rcColumn.left, nTop + m_cyUpButton + m_cyDownButton, rcColumn.right, rcColumn.bottom)};
  const int nCodes[] = {CTKScrollBase::kHitUpArrow, CTKScrollBase::kHitDownArrow, CTKScrollBase::kHitStop};
  const BOOL bTracking = pGallery->GetTrackInfo() != nullptr;
  for (int i = 0; i < 3; ++i) {
    const CRect& rc = rcParts[i];
    if (rc.IsRectEmpty()) continue;
    TKControlStates states;
    // The third button has no scroll limit to check, so it follows the gallery's enabled state
    // alone.
    states.nEnabled = pGallery->GetEnabled() != 0 && (i == 2 || pGallery->IsScrollButtonEnabled(nCodes[i]));
    const BOOL bHot = pGallery->m_nPressedHt == nCodes[i];
    // The same hit code serves hovering and pressing; an active tracking loop is what makes it
    // pressed.
    states.nPressed = bHot && bTracking;
    states.nSelected = bHot && !bTracking;
    m_pLook->DrawRectangle(pDC, rc, states, TKBarType::Normal, TKBarPosition::Popup);
    const COLORREF clrGlyph = m_pLook->GetRectangleTextColor(states, TKBarType::Normal, TKBarPosition::Popup);
    const CPoint c = rc.CenterPoint();
    CBrush brush(clrGlyph);
    CPen pen(PS_SOLID, 1, clrGlyph);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    CPen* pOldPen = pDC->SelectObject(&pen);
    if (i == 0) {
      const POINT pts[] = {{c.x - 4, c.y + 2}, {c.x + 4, c.y + 2}, {c.x, c.y - 2}};
      pDC->Polygon(pts, 3);
    } else if (i == 1) {
      const POINT pts[] = {{c.x - 4, c.y - 2}, {c.x + 4, c.y - 2}, {c.x, c.y + 2}};
      pDC->Polygon(pts, 3);
    } else {
      const POINT pts[] = {{c.x - 4, c.y - 1}, {c.x + 4, c.y - 1}, {c.x, c.y + 3}};
      pDC->Polygon(pts, 3);
      // A bar two rows high, then a one-row gap above the triangle, which starts at c.y - 1. Its
      // width of 9 matches the triangle's base from c.x - 4 to c.x + 4.
      pDC->FillSolidRect(c.x - 4, c.y - 4, 9, 2, clrGlyph);
    }
    // The old objects go back before the local pen and brush are destroyed at the end of the pass,
    // as GDI will not delete an object still selected.
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
  }
}
