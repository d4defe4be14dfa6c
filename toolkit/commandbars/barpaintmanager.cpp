/*
 * Keeps the command bars' current look in a process-wide slot and gives looks their default
 * drawing for popups, dock bars, menu-bar buttons, keyboard tips and message bars. Colours come
 * from the virtual GetColor and hot or pressed backgrounds from the virtual DrawRectangle, so a
 * derived look restyles these pieces without overriding them. The button and tear-off painters
 * both measure and draw: without a DC or with bDraw FALSE they return a size and touch nothing.
 * The shadow manager and the progress and gallery painters are made on first request and belong to
 * the look. The two animations copy a finished picture from a buffer DC frame by frame and hold
 * the calling thread until they end.
 */
#include "toolkit/commandbars/barpaintmanager.h"

#include <algorithm>

#include "platform/base/threads.h"
#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controlprogress.h"
#include "toolkit/commandbars/dockbar.h"
#include "toolkit/commandbars/gallerypaintmanager.h"
#include "toolkit/commandbars/keyboardtip.h"
#include "toolkit/commandbars/messagebar.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/shadowmanager.h"

namespace {

// The command bars' process-wide look. UI thread only, like every bar.
struct BarLookState {
  // Holds a reference to the look in use; null until a look is set or GetCurrent has the factory
  // make one.
  CTKRefPtr<CTKBarPaintManager> pCurrent;
  CTKBarPaintManager::Factory factory = nullptr;
};

// The state is allocated once and never deleted, so static destruction at process exit does not
// tear down a look that bars may still reach.
BarLookState& State() {
  static auto* state = new BarLookState();
  return *state;
}

}  // namespace

TKControlStates CTKBarPaintManager::GetControlStates(const CTKControl* pControl) {
  TKControlStates states;
  states.nSelected = pControl->GetSelected();
  states.nPressed = pControl->GetPressed();
  states.nEnabled = pControl->GetEnabled();
  states.nChecked = pControl->GetChecked();
  states.nPopuped = pControl->GetPopuped();
  return states;
}

CString CTKBarPaintManager::StripMnemonics(const CString& strText) {
  // Most captions have no marker: measuring takes them as they are.
  if (strText.Find(u'&') < 0) return strText;
  // The helper edits its argument in place, so it works on a copy and the caller's text stays as
  // it was.
  CString strResult(strText);
  CTKDrawHelpers::StripMnemonics(strResult);
  return strResult;
}

CTKBarPaintManager* CTKBarPaintManager::GetCurrent() {
  BarLookState& state = State();
  // Runs again on each call while the slot is empty, so a factory that returns null leaves the
  // result null and is simply asked again next time. Going through SetCurrent also gives the new
  // look its metrics before anyone measures with it.
  if (!state.pCurrent && state.factory) SetCurrent(state.factory(TKPaintTheme::Default));
  return state.pCurrent.Get();
}

void CTKBarPaintManager::SetCurrent(CTKBarPaintManager* pPaintManager) {
  BarLookState& state = State();
  if (pPaintManager == state.pCurrent.Get()) {
    // Setting the look already in use is a way to make it read the system's fonts, colours and
    // sizes again.
    if (pPaintManager) pPaintManager->RefreshMetrics();
    return;
  }
  // The old look goes once the new one has its metrics.
  const CTKRefPtr<CTKBarPaintManager> pOld =
      std::exchange(state.pCurrent, CTKRefPtr<CTKBarPaintManager>::Adopt(pPaintManager));
  // The slot already holds the new look here, so code reached from RefreshMetrics that calls
  // GetCurrent gets the new one, while pOld keeps the replaced look alive until the function
  // returns.
  if (pPaintManager) pPaintManager->RefreshMetrics();
}

// Affects only the next time GetCurrent finds the slot empty; a look already in place stays.
void CTKBarPaintManager::SetFactory(Factory factory) { State().factory = factory; }

CTKBarPaintManager::Factory CTKBarPaintManager::GetFactory() { return State().factory; }

CTKBarPaintManager::CTKBarPaintManager() = default;

CTKBarPaintManager::~CTKBarPaintManager() {
  // The shadows of a popup still open hold the manager until they go.
  m_pShadowManager.Reset();
  delete m_pProgressPaintManager;
  delete m_pGalleryPaintManager;
}

CTKControlGalleryPaintManager* CTKBarPaintManager::GetGalleryPaintManager() {
  if (!m_pGalleryPaintManager) m_pGalleryPaintManager = new CTKControlGalleryPaintManager(this);
  return m_pGalleryPaintManager;
}

void CTKBarPaintManager::SetGalleryPaintManager(CTKControlGalleryPaintManager* pPainter) {
  // Without this test, installing the painter already in use would delete it and keep a dangling
  // pointer.
  if (pPainter == m_pGalleryPaintManager) return;
  // Pointers handed out earlier by GetGalleryPaintManager are invalid from here on. Passing null
  // drops the painter, and the next Get call makes a default one.
  delete m_pGalleryPaintManager;
  m_pGalleryPaintManager = pPainter;
}

void CTKBarPaintManager::SetProgressPaintManager(CTKProgressPaintManager* pPainter) {
  if (pPainter == m_pProgressPaintManager) return;
  delete m_pProgressPaintManager;
  m_pProgressPaintManager = pPainter;
}

CTKShadowManager* CTKBarPaintManager::GetShadowManager() {
  if (!m_pShadowManager) m_pShadowManager = CTKRefPtr<CTKShadowManager>::Adopt(new CTKShadowManager());
  return m_pShadowManager.Get();
}

CTKProgressPaintManager* CTKBarPaintManager::GetProgressPaintManager() {
  if (!m_pProgressPaintManager) m_pProgressPaintManager = new CTKProgressPaintManager(this);
  return m_pProgressPaintManager;
}

// The kind and the parameter are ignored: this default draws the same expand band for any kind, so
// a look that wants distinct buttons must override it. The width is returned as 0 and only the
// height, 12, carries information.
CSize CTKBarPaintManager::DrawSpecialButton(CDC* pDC, int /*nKind*/, CTKControl* pControl, CTKCommandBar* pBar,
                                            BOOL bDraw, void* /*pParam*/) {
  // A band as high as a small caption row's half, with a double chevron.
  constexpr int kExpandHeight = 12;
  if (!bDraw || !pDC || !pControl) return CSize(0, kExpandHeight);
  const CRect rc = pControl->GetRect();
  TKControlStates states;
  states.nSelected = pControl->GetSelected();
  states.nPressed = pControl->GetPressed();
  // Without a bar the background is drawn as on a popup.
  DrawRectangle(pDC, rc, states, pBar ? pBar->GetType() : TKBarType::Popup,
                pBar ? pBar->GetPosition() : TKBarPosition::Popup);
  const COLORREF clr = GetColor(COLOR_BTNTEXT);
  const CPoint c = rc.CenterPoint();
  for (int nChevron = 0; nChevron < 2; ++nChevron) {
    // The chevrons start 4 rows apart and are 3 rows high, leaving one empty row between them:
    // they cover c.y - 3 to c.y - 1 and c.y + 1 to c.y + 3.
    const int y = c.y - 3 + nChevron * 4;
    for (int i = 0; i < 3; ++i) {
      // The two pixels of a row move towards each other, from 6 columns apart at i = 0 to 2 apart
      // at i = 2, which makes the chevron point down.
      pDC->FillSolidRect(c.x - 3 + i, y + i, 1, 1, clr);
      pDC->FillSolidRect(c.x + 3 - i, y + i, 1, 1, clr);
    }
  }
  return CSize(0, kExpandHeight);
}

void CTKBarPaintManager::FillDockBar(CDC* pDC, CTKDockBar* pBar) {
  if (!pDC || !pBar) return;
  CRect rc;
  pBar->GetClientRect(&rc);
  pDC->FillSolidRect(rc, GetColor(COLOR_3DFACE));
}

CSize CTKBarPaintManager::DrawMDIButton(CDC* pDC, CTKControl* pControl, BOOL bDraw) {
  constexpr int kGlyphSize = 16;
  // The size is the glyph's alone, the same whether measuring or drawing; the background below
  // fills the control's whole rectangle.
  if (!bDraw || !pDC || !pControl) return CSize(kGlyphSize, kGlyphSize);
  TKControlStates states;
  states.nSelected = pControl->GetSelected();
  states.nPressed = pControl->GetPressed();
  CTKCommandBar* pBar = pControl->GetParent();
  const CRect rc = pControl->GetRect();
  DrawRectangle(pDC, rc, states, pBar ? pBar->GetType() : TKBarType::MenuBar,
                pBar ? pBar->GetPosition() : TKBarPosition::Top);
  // The glyph the menu bar gave the image manager under the system command
  // the button stands for.
  const UINT nCommand = pControl->GetID() == static_cast<int>(TK_ID_MENUBAR_CLOSE)     ? SC_CLOSE
                        : pControl->GetID() == static_cast<int>(TK_ID_MENUBAR_RESTORE) ? SC_RESTORE
                                                                                       : SC_MINIMIZE;
  CTKImageManager* pImageManager = pControl->GetImageManager();
  // With no image manager or no icon for the command, the button keeps its background and shows no
  // glyph.
  if (CTKImageManagerIcon* pIcon = pImageManager ? pImageManager->LookupIcon(nCommand, kGlyphSize) : nullptr) {
    const CPoint pt(rc.left + (rc.Width() - kGlyphSize) / 2, rc.top + (rc.Height() - kGlyphSize) / 2);
    pIcon->DrawNormal(pDC, pt, CSize(kGlyphSize, kGlyphSize));
  }
  return CSize(kGlyphSize, kGlyphSize);
}

CSize CTKBarPaintManager::DrawTearOffGripper(CDC* pDC, CRect rc, BOOL bHot, BOOL bDraw) {
  constexpr int kHeight = 9;
  if (!pDC || !bDraw) return CSize(0, kHeight);
  CRect rcStrip(rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1);
  pDC->FillSolidRect(rcStrip, GetColor(bHot ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
  // Three short lines across the middle say "drag me".
  const COLORREF clr = GetColor(bHot ? COLOR_HIGHLIGHTTEXT : COLOR_BTNSHADOW);
  // Half the line length, capped at 16 and shrinking with the strip: a strip 60 wide gives 16, one
  // 40 wide gives 20 - 10 = 10, and one 20 wide or less gives 0, so no line shows. The two
  // branches meet at a half width of 26, where 26 - 10 is also 16.
  const int nHalf = rcStrip.Width() / 2 > 26 ? 16 : std::max(0, rcStrip.Width() / 2 - 10);
  const int cx = rcStrip.CenterPoint().x;
  for (int y = rcStrip.top + 2; y < rcStrip.bottom - 1; y += 2) pDC->FillSolidRect(cx - nHalf, y, 2 * nHalf, 1, clr);
  return CSize(rc.Width(), kHeight);
}

void CTKBarPaintManager::DrawResizeGripper(CDC* pDC, CRect rc, int nResizeMode) {
  if (!pDC) return;
  pDC->FillSolidRect(rc, GetColor(COLOR_BTNFACE));
  const COLORREF clr = GetColor(COLOR_BTNSHADOW);
  if (nResizeMode == 2) {
    // Height only: a row of dots across the middle.
    const CPoint c = rc.CenterPoint();
    // Five dots, 4 pixels apart, from 8 left of the centre to 8 right of it.
    for (int x = c.x - 8; x <= c.x + 8; x += 4) pDC->FillSolidRect(x, c.y - 1, 2, 2, clr);
    return;
  }
  // Both ways: the corner triangle of dots at the right end.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col <= row; ++col)
      pDC->FillSolidRect(rc.right - 4 - col * 3, rc.bottom - 10 + row * 3 + 1, 2, 2, clr);
}

void CTKBarPaintManager::AnimatePopupBar(CDC* pDestDC, CDC* pBufferDC, CRect rc, int nKind) {
  if (!pDestDC || !pBufferDC) return;
  // A step count of zero or less would divide by zero below, so it becomes a single frame.
  const int nSteps = m_nAnimationSteps > 0 ? m_nAnimationSteps : 1;
  // Whole milliseconds per frame: 100 over 10 steps gives 10. With more steps than milliseconds
  // this is 0 and the frames run without pauses.
  const DWORD dwStep = m_nAnimationTime > 0 ? static_cast<DWORD>(m_nAnimationTime / nSteps) : 0;
  const int cx = rc.Width();
  const int cy = rc.Height();
  for (int i = 1; i <= nSteps; ++i) {
    // Multiplying before dividing spreads the rounding over the frames and makes the last one
    // exactly full size.
    const int w = cx * i / nSteps;
    const int h = cy * i / nSteps;
    if (nKind == 2) {
      // The source is the bottom-right part of the picture, placed at the top-left corner, so the
      // picture appears to slide out of that corner. At half way, a 200 by 100 popup shows its
      // right 100 columns and lower 50 rows.
      pDestDC->BitBlt(rc.left, rc.top, w, h, pBufferDC, rc.left + cx - w, rc.top + cy - h, SRCCOPY);
    } else if (nKind == 3) {
      pDestDC->BitBlt(rc.left, rc.top, cx, h, pBufferDC, rc.left, rc.top + cy - h, SRCCOPY);
    } else {
      // One alpha for the whole picture, from 25 in the first of 10 frames to 255 in the last.
      // Each frame blends over the one before, so the picture builds up faster than the alpha
      // alone suggests.
      BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(255 * i / nSteps), 0};
      pDestDC->AlphaBlend(rc.left, rc.top, cx, cy, pBufferDC, rc.left, rc.top, cx, cy, blend);
    }
    // The clock's sleep: a fake clock moves on instead.
    if (dwStep > 0 && i < nSteps) ::Sleep(dwStep);
  }
  // Whatever the kind and the rounding, the window ends up with the exact picture.
  pDestDC->BitBlt(rc.left, rc.top, cx, cy, pBufferDC, rc.left, rc.top, SRCCOPY);
}

int CTKBarPaintManager::AnimateExpanding(CTKCommandBar* pBar, CDC* pWindowDC, CDC* pBufferDC, BOOL bDownwards) {
  if (!pBar || !pWindowDC || !pBufferDC || !pBar->GetSafeHwnd()) return 0;
  CRect rc;
  pBar->GetClientRect(&rc);
  const int nSteps = m_nAnimationSteps > 0 ? m_nAnimationSteps : 1;
  const DWORD dwStep = m_nAnimationTime > 0 ? static_cast<DWORD>(m_nAnimationTime / nSteps) : 0;
  for (int i = 1; i <= nSteps; ++i) {
    const int h = rc.Height() * i / nSteps;
    // Source and target use the same coordinates, so the commands stay in place and are uncovered
    // from one edge. For a height of 200 in 10 steps the first frame shows 20 rows, at y = 0 going
    // down or y = 180 going up.
    const int y = bDownwards ? 0 : rc.Height() - h;
    pWindowDC->BitBlt(0, y, rc.Width(), h, pBufferDC, 0, y, SRCCOPY);
    if (dwStep > 0 && i < nSteps) ::Sleep(dwStep);
  }
  return nSteps;
}

void CTKBarPaintManager::DrawKeyboardTip(CDC* pDC, CTKCommandBarKeyboardTip* pTip, BOOL bShapeOnly) {
  // The default tip is a plain rectangle, so a shape-only call has nothing to do; it may come with
  // a null DC.
  if (bShapeOnly || !pDC || !pTip || !pTip->GetSafeHwnd()) return;
  CRect rc;
  pTip->GetClientRect(&rc);
  pDC->FillSolidRect(&rc, GetColor(COLOR_INFOBK));
  pDC->Draw3dRect(&rc, GetColor(COLOR_3DSHADOW), GetColor(COLOR_3DSHADOW));
  const HGDIOBJ hOldFont = SelectKeyboardTipFont(pDC);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(GetColor(pTip->m_bEnabled ? COLOR_INFOTEXT : COLOR_GRAYTEXT));
  // Vertical centring works only together with DT_SINGLELINE, and DT_NOPREFIX shows an ampersand
  // in the tip as a character instead of an underline.
  pDC->DrawText(pTip->m_strTip, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // Puts back the DC's earlier font, so the tip font is not left selected in a DC the caller goes
  // on using.
  pDC->SelectObject(hOldFont);
}

HGDIOBJ CTKBarPaintManager::SelectKeyboardTipFont(CDC* pDC) {
  CFont* pFont = GetKeyboardTipFont();
  // The stock font covers both a look without a tip font and a font object without a handle; stock
  // objects need no deleting.
  const HGDIOBJ hFont = pFont && pFont->GetSafeHandle() ? pFont->GetSafeHandle() : ::GetStockObject(DEFAULT_GUI_FONT);
  return pDC->SelectObject(hFont);
}

// ---- message bar ----

void CTKBarPaintManager::FillMessageBar(CDC* pDC, CTKMessageBar* pBar) {
  if (!pDC || !pBar || !pBar->GetSafeHwnd()) return;
  CRect rc;
  pBar->GetClientRect(&rc);
  pDC->FillSolidRect(&rc, GetColor(COLOR_3DFACE));
  CRect rcMessage = pBar->GetMessageRect();
  pDC->FillSolidRect(&rcMessage, GetColor(COLOR_INFOBK));
  pDC->Draw3dRect(&rcMessage, GetColor(COLOR_3DSHADOW), GetColor(COLOR_3DSHADOW));
}

void CTKBarPaintManager::DrawMessageBarButton(CDC* pDC, CTKMessageBarButton* pButton) {
  if (!pDC || !pButton) return;
  const CRect rc = pButton->rcButton;
  const BOOL bClose = pButton->nId == kTKMessageBarCloseId;
  const BOOL bActive = pButton->bHot || pButton->bPressed;
  // An idle close button is not filled, so the message background already painted beneath it shows
  // through and only the cross is added.
  if (!bClose || bActive) pDC->FillSolidRect(&rc, GetColor(COLOR_3DFACE));
  if (bActive) {
    TKControlStates states;
    states.nSelected = pButton->bHot;
    states.nPressed = pButton->bPressed;
    DrawRectangle(pDC, rc, states, TKBarType::Normal, TKBarPosition::Top);
  } else if (!bClose) {
    pDC->Draw3dRect(&rc, GetColor(COLOR_3DSHADOW), GetColor(COLOR_3DSHADOW));
  }
  // Other buttons get only their face here; their caption is not drawn by this method.
  if (!bClose) return;
  // The cross: two strokes, 8 pixels square in the middle.
  const CPoint ptCentre = rc.CenterPoint();
  const COLORREF clr = GetColor(COLOR_BTNTEXT);
  for (int i = -4; i < 4; ++i) {
    pDC->FillSolidRect(ptCentre.x + i, ptCentre.y + i, 2, 1, clr);
    // The extra - 1 mirrors the first stroke's two-pixel run about the centre column: at i = -4
    // the runs cover -4 to -3 and 3 to 4.
    pDC->FillSolidRect(ptCentre.x - i - 1, ptCentre.y + i, 2, 1, clr);
  }
}
