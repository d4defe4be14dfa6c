/*
 * Paints the gallery items for style sets, theme colours, theme fonts, colour swatches and font
 * faces, and keeps the label beside the undo list up to date. Apart from the swatch, which paints
 * with fixed colours, each Draw asks the gallery for its paint manager, gives up when there is
 * none, lays down the background for the item's state and then adds its own content. Theme items
 * store only their enum value and read colours or faces from the ribbongallery tables while
 * drawing. Code that selects a font puts the previous one back before it returns, as the device
 * context belongs to the caller.
 */
#include "app/mainframe/ribbongalleryitems.h"

#include "toolkit/common/propexchangeschema.h"

#include "app/mainframe/ribbongallerydata.h"
#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/themes/paintmanager.h"

namespace {

// DT_VCENTER works only together with DT_SINGLELINE. DT_NOPREFIX makes an ampersand in a caption
// print as itself instead of underlining the next letter.
constexpr UINT kOneLine = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;

// The four flags share one type, so the compiler won't notice a swapped pair: the order is
// enabled, selected, pressed, checked.
TKControlStates StatesOf(BOOL bEnabled, BOOL bSelected, BOOL bPressed, BOOL bChecked) {
  TKControlStates states;
  states.nSelected = bSelected;
  states.nPressed = bPressed;
  states.nEnabled = bEnabled;
  states.nChecked = bChecked;
  return states;
}

// The stock font steps in so that SelectObject gets a font even when the paint manager has none.
// Callers own neither font and must not delete it.
CFont* RegularFont(CTKBarPaintManager* pLook) {
  CFont* pFont = pLook->GetRegularFont();
  return pFont ? pFont : CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
}

// A face at a point size, for the samples that show a font in itself.
class FaceFont {
 public:
  // CreatePointFont counts in tenths of a point, so 13 points are passed as 130.
  FaceFont(CDC* pDC, const CString& strFace, int nPoints) { m_font.CreatePointFont(nPoints * 10, strFace, pDC); }
  // Null when the font could not be created; callers then use RegularFont. The font dies with this
  // object, so it must be out of the device context before the object leaves scope.
  CFont* Get() { return m_font.GetSafeHandle() ? &m_font : nullptr; }

 private:
  CFont m_font;
};

}  // namespace

// ---- style sets ----

CGalleryItemStyleSet::CGalleryItemStyleSet(const CString& strCaption) { SetCaption(strCaption); }

void CGalleryItemStyleSet::Draw(CDC* pDC, CTKControlGallery* pGallery, CRect rc, BOOL bEnabled, BOOL bSelected,
                                BOOL bPressed, BOOL bChecked) {
  CTKBarPaintManager* pLook = pGallery->GetPaintManager();
  if (!pLook) return;
  auto* pTheme = dynamic_cast<CTKPaintManager*>(pLook);
  // Without a CTKPaintManager the icon column becomes a square as wide as the item is high, so the
  // caption still starts clear of the left edge.
  const int nColumn = pTheme ? pTheme->GetPopupBarGripperWidth(pGallery->GetParent()) : rc.Height();
  if (pTheme) pTheme->FillPopupIconColumn(pDC, rc.left, rc.top, nColumn, rc.Height(), FALSE);
  // Pressed and checked are left out of the states on purpose: the background changes only with
  // enabled and selected, and a checked item shows itself by the mark alone.
  const TKControlStates states = StatesOf(bEnabled, bSelected, FALSE, FALSE);
  pLook->DrawRectangle(pDC, rc, states, TKBarType::Popup, TKBarPosition::Popup);
  const COLORREF clrText = pLook->GetRectangleTextColor(states, TKBarType::Popup, TKBarPosition::Popup);
  if (bChecked && bSelected && pTheme) {
    const CRect rcCheck(rc.left, rc.top, rc.left + nColumn, rc.bottom);
    pTheme->DrawCheckMark(pDC, rcCheck, pLook->GetRectangleTextColor(states, TKBarType::Popup, TKBarPosition::Popup),
                          clrText);
  }
  (void)bPressed;
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(clrText);
  CFont* pOld = pDC->SelectObject(RegularFont(pLook));
  CRect rcText(rc.left + nColumn + 6, rc.top, rc.right - 4, rc.bottom);
  pDC->DrawText(GetCaption(), rcText, kOneLine);
  pDC->SelectObject(pOld);
}

// ---- theme colours ----

CGalleryItemThemeColors::CGalleryItemThemeColors(ribbongallery::ThemeColours theme, const CString& strCaption)
    : m_theme(theme) {
  // The id is the way back from a chosen item to its set, through ThemeColoursFromNumber.
  SetID(ribbongallery::ThemeNumber(theme));
  SetCaption(strCaption);
  SetToolTip(strCaption);
}

void CGalleryItemThemeColors::Draw(CDC* pDC, CTKControlGallery* pGallery, CRect rc, BOOL bEnabled, BOOL bSelected,
                                   BOOL bPressed, BOOL bChecked) {
  CTKBarPaintManager* pLook = pGallery->GetPaintManager();
  if (!pLook) return;
  const TKControlStates states = StatesOf(bEnabled, bSelected, bPressed, bChecked);
  pLook->DrawRectangle(pDC, rc, states, TKBarType::Normal, TKBarPosition::Popup);
  CRect rcArea(rc.left + 2, rc.top + 2, rc.left + kSquaresRight, rc.bottom - 2);
  // A checked item under the pointer gets a second, pressed-looking rectangle behind the squares.
  // It has to come before them or it would cover them.
  if (bChecked && bSelected) pLook->DrawRectangle(pDC, rcArea, StatesOf(bEnabled, TRUE, TRUE, FALSE), TKBarType::Normal,
                                                  TKBarPosition::Popup);
  rcArea.DeflateRect(2, 2);
  // Text 2, Background 2, then the six accents.
  static constexpr int kColumns[8] = {3, 2, 4, 5, 6, 7, 8, 9};
  // The squares take their side from the item's height, not from the width at hand. At height 20
  // the side is 20 - 4 - 4 = 12, and eight squares with 1-pixel gaps end 107 pixels from the left,
  // inside kSquaresRight. A taller item makes them wider and pushes them towards the caption.
  const int nSide = rcArea.Height();
  for (int i = 0; i < 8; ++i) {
    const CRect rcSquare(rcArea.left + i * (nSide + 1), rcArea.top, rcArea.left + i * (nSide + 1) + nSide,
                         rcArea.bottom);
    pDC->FillSolidRect(rcSquare, ribbongallery::ThemeColour(m_theme, kColumns[i]).rgb);
    pDC->Draw3dRect(rcSquare, kSquareFrame, kSquareFrame);
  }
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(pLook->GetRectangleTextColor(states, TKBarType::Popup, TKBarPosition::Popup));
  CFont* pOld = pDC->SelectObject(RegularFont(pLook));
  CRect rcText(rc.left + kCaptionLeft, rc.top, rc.right, rc.bottom);
  pDC->DrawText(GetCaption(), rcText, kOneLine);
  pDC->SelectObject(pOld);
}

// ---- theme fonts ----

CGalleryItemThemeFonts::CGalleryItemThemeFonts(ribbongallery::ThemeFonts theme, const CString& strCaption)
    : m_theme(theme) {
  // This number belongs to the font pairs; the same number may stand for another theme among the
  // colour sets.
  SetID(ribbongallery::ThemeNumber(theme));
  SetCaption(strCaption);
}

void CGalleryItemThemeFonts::Draw(CDC* pDC, CTKControlGallery* pGallery, CRect rc, BOOL bEnabled, BOOL bSelected,
                                  BOOL bPressed, BOOL bChecked) {
  CTKBarPaintManager* pLook = pGallery->GetPaintManager();
  if (!pLook) return;
  const ribbongallery::FontPair& fonts = ribbongallery::ThemeFontPair(m_theme);
  const TKControlStates states = StatesOf(bEnabled, bSelected, bPressed, bChecked);
  pLook->DrawRectangle(pDC, rc, states, TKBarType::Normal, TKBarPosition::Popup);
  // The sample box is 43 pixels wide. Three nested 1-pixel frames are drawn from the outside in,
  // each DeflateRect stepping to the next, which leaves 37 pixels for the fill and the two
  // letters.
  CRect rcBox(rc.left + 6, rc.top + 6, rc.left + 49, rc.bottom - 6);
  pDC->Draw3dRect(rcBox, kBoxFrame, kBoxFrame);
  rcBox.DeflateRect(1, 1);
  pDC->Draw3dRect(rcBox, RGB(255, 255, 255), RGB(255, 255, 255));
  rcBox.DeflateRect(1, 1);
  pDC->Draw3dRect(rcBox, kBoxInner, kBoxInner);
  rcBox.DeflateRect(1, 1);
  pDC->FillSolidRect(rcBox, kBoxFill);
  pDC->SetBkMode(TRANSPARENT);
  // The letters stay black whatever the item's state, because the box behind them has a fixed
  // fill; the face names further down use the paint manager's colour.
  pDC->SetTextColor(RGB(0, 0, 0));
  FaceFont heading(pDC, fonts.heading, 13);
  FaceFont body(pDC, fonts.body, 12);
  // Only this first SelectObject returns the caller's font. The results of the later calls are
  // dropped, since they would give back the fonts selected here.
  CFont* pOld = pDC->SelectObject(heading.Get() ? heading.Get() : RegularFont(pLook));
  CRect rcHalf(rcBox.left, rcBox.top, rcBox.CenterPoint().x, rcBox.bottom);
  pDC->DrawText(u"A", rcHalf, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  pDC->SelectObject(body.Get() ? body.Get() : RegularFont(pLook));
  rcHalf = CRect(rcBox.CenterPoint().x, rcBox.top, rcBox.right, rcBox.bottom);
  pDC->DrawText(u"a", rcHalf, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  pDC->SetTextColor(pLook->GetRectangleTextColor(states, TKBarType::Popup, TKBarPosition::Popup));
  pDC->SelectObject(RegularFont(pLook));
  // The names are written in the regular font, so they stay readable for any face. Their offsets
  // are fixed while the box follows the item's height, so a change of that height needs a look at
  // both.
  pDC->TextOut(rc.left + 70, rc.top + 17, CString(fonts.heading));
  pDC->TextOut(rc.left + 70, rc.top + 37, CString(fonts.body));
  // Also needed for the two samples: it comes before their destructors run, so neither font is
  // deleted while selected.
  pDC->SelectObject(pOld);
}

// ---- colour swatches ----

CGalleryItemFontColor::CGalleryItemFontColor(COLORREF clr, const CString& strToolTip, BOOL bTop, BOOL bBottom)
    : m_clr(clr), m_bTop(bTop), m_bBottom(bBottom) {
  SetToolTip(strToolTip);
  // The colour travels as the item's data too, so it can be read without knowing this class. An
  // RGB value has a zero top byte and fits an int without turning negative.
  SetData(static_cast<int>(clr));
}

void CGalleryItemFontColor::Draw(CDC* pDC, CTKControlGallery*, CRect rc, BOOL, BOOL bSelected, BOOL bPressed, BOOL) {
  // Swatches with neither flag keep their full height, so those stacked in a column touch and read
  // as one strip; only the sides have a gap.
  rc.DeflateRect(2, m_bTop ? 2 : 0, 2, m_bBottom ? 2 : 0);
  pDC->FillSolidRect(rc, m_clr);
  // Pressed matters only while selected. The hot look is two nested frames on all four sides, and
  // the early return keeps the plain lines from painting over them.
  if (bSelected) {
    const COLORREF clrFrame = bPressed ? kPressedFrame : kHotFrame;
    pDC->Draw3dRect(rc, clrFrame, clrFrame);
    CRect rcInner(rc);
    rcInner.DeflateRect(1, 1);
    pDC->Draw3dRect(rcInner, kHotInner, kHotInner);
    return;
  }
  pDC->FillSolidRect(rc.left, rc.top, 1, rc.Height(), kPlainLine);
  // A rectangle's right and bottom edges lie just outside it, so the last pixel column is right -
  // 1 and the last row is bottom - 1.
  pDC->FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), kPlainLine);
  if (m_bTop) pDC->FillSolidRect(rc.left, rc.top, rc.Width(), 1, kPlainLine);
  if (m_bBottom) pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, kPlainLine);
}

// ---- font faces ----

CGalleryItemFontFace::CGalleryItemFontFace(const CString& strFace) { SetCaption(strFace); }

void CGalleryItemFontFace::Draw(CDC* pDC, CTKControlGallery* pGallery, CRect rc, BOOL bEnabled, BOOL bSelected,
                                BOOL bPressed, BOOL bChecked) {
  CTKBarPaintManager* pLook = pGallery->GetPaintManager();
  if (!pLook) return;
  const TKControlStates states = StatesOf(bEnabled, bSelected, bPressed, bChecked);
  pLook->DrawRectangle(pDC, rc, states, TKBarType::Popup, TKBarPosition::Popup);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(pLook->GetRectangleTextColor(states, TKBarType::Popup, TKBarPosition::Popup));
  // The caption serves both as the face to create and as the text to show, so it must be the plain
  // face name with nothing added.
  FaceFont face(pDC, GetCaption(), kPointSize);
  CFont* pOld = pDC->SelectObject(face.Get() ? face.Get() : RegularFont(pLook));
  CRect rcText(rc.left + 4, rc.top, rc.right, rc.bottom);
  pDC->DrawText(GetCaption(), rcText, kOneLine);
  pDC->SelectObject(pOld);
}

// ---- the undo list ----

IMPLEMENT_SERIAL(CControlGalleryUndo, CTKControlGallery, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

void CControlGalleryUndo::OnSelectedItemChanged() {
  // The base class handles the change first; the label is then built from the selection as it
  // stands afterwards.
  CTKControlGallery::OnSelectedItemChanged();
  CTKCommandBar* pBar = GetParent();
  if (!pBar) return;
  CTKControls* pControls = pBar->GetControls();
  for (int i = 0; i < pControls->GetCount(); ++i) {
    CTKControl* pControl = pControls->GetAt(i);
    // The label shares the gallery's id, so the gallery has to skip itself or it would overwrite
    // its own caption. The loop runs on after a match, so every other control with that id gets
    // the text.
    if (pControl == this || pControl->GetID() != GetID()) continue;
    const int nSelected = GetSelectedItem();
    CString strCaption(u"Cancel");
    // The index counts from 0 and undoing reaches back to the selected item, so index 2 reads
    // "Undo 3 Actions". A negative index means no selection and leaves "Cancel".
    if (nSelected >= 0) strCaption.Format(u"Undo %i Actions", nSelected + 1);
    pControl->SetCaption(strCaption);
  }
}
