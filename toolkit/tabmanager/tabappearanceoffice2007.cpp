/*
 * Draws tabs from named images of the loaded image package. FillTabControl paints the header band
 * and the client frame; DrawItemShape handles a selected or hot item, drawing straight away for a
 * top header and through the off-screen bitmaps of DrawTurnedImage for the others. Both ways end
 * in the virtual DrawItemImage, so the derived class needs to replace just that, ImageRect and the
 * reported reach. A FALSE from DrawItemImage travels back to DrawItemShape, which then falls back
 * to a flat tab in the colour set's colours.
 */
#include "toolkit/tabmanager/tabappearanceoffice2007.h"

#include <algorithm>

#include "toolkit/common/imagemanager.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/tabmanager/tabcolorset.h"
#include "toolkit/tabmanager/tabmanager.h"
#include "toolkit/tabmanager/tabpaintmanager.h"
#include "toolkit/tabmanager/tabturn.h"

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);

// The client's page frame, and the ribbon's group face standing in for it.
constexpr const char16_t* kPageImage = u"TABCONTROLPAGE";
constexpr const char16_t* kPageImageFallback = u"RIBBONGROUPS";
constexpr int kPageMargin = 8;

// "RIBBONTAB": six stacked states.
constexpr const char16_t* kTabImage = u"RIBBONTAB";
// The values index the states in the image, so their order must match the bitmap, and Count must
// stay last because it is passed on as the number of states.
enum class RibbonTabState : int { Normal, Hot, Pressed, Selected, SelectedHot, SelectedFocused, Count };
constexpr int kTabMargin = 5;

// "ACCESSTAB": four stacked states.
constexpr const char16_t* kAccessImage = u"ACCESSTAB";
enum class AccessTabState : int { Normal, Hot, Selected, SelectedHot, Count };
constexpr RECT kAccessMargins = {5, 10, 22, 10};

// Gives null both without an image store and with one that is not loaded, so callers have a single
// pointer to test.
CTKResourceImages* LoadedImages() {
  CTKResourceImages* pImages = GetResourceImages();
  return pImages && pImages->IsLoaded() ? pImages : nullptr;
}

CTKResourceImage* PackageImage(const char16_t* pszName) {
  CTKResourceImages* pImages = LoadedImages();
  return pImages ? pImages->GetImage(pszName) : nullptr;
}

// Selected outranks pressed, and focus outranks hot: a selected tab that is focused and hot gets
// SelectedFocused, index 5. Pressed counts only while the tab is unselected.
RibbonTabState RibbonStateOf(const TKTabItemLook& look) {
  if (look.bSelected) {
    if (look.bFocused) return RibbonTabState::SelectedFocused;
    return look.bHot ? RibbonTabState::SelectedHot : RibbonTabState::Selected;
  }
  if (look.bPressed) return RibbonTabState::Pressed;
  return look.bHot ? RibbonTabState::Hot : RibbonTabState::Normal;
}

// This image has no pressed or focused state, so a tab that is pressed and hot shows Hot, and
// focus changes nothing.
AccessTabState AccessStateOf(const TKTabItemLook& look) {
  if (look.bSelected) return look.bHot ? AccessTabState::SelectedHot : AccessTabState::Selected;
  return look.bHot ? AccessTabState::Hot : AccessTabState::Normal;
}

void DrawState(CDC* pDC, CTKResourceImage* pImage, const CRect& rc, int nState, int nCount, const CRect& rcMargins) {
  pImage->DrawImageTransparent(pDC, rc, pImage->GetStateRect(nState, nCount), rcMargins, kMagenta);
}

}  // namespace

// Without a colour set or a loaded package it paints nothing and returns an empty rectangle;
// otherwise it returns the header rectangle.
CRect CTKTabAppearancePropertyPage2007::FillTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect /*rcControl*/) {
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors || !LoadedImages()) return CRect(0, 0, 0, 0);
  const CRect rcHeader = pTabManager->GetHeaderRect();
  const COLORREF clrHeader = pColors->m_clrHeaderFace.clrLight.GetColor();
  if (clrHeader != CTKPaintManagerColor::kNone) pDC->FillSolidRect(pTabManager->GetHeaderBandRect(), clrHeader);
  const CRect r = ClientFrameRect(pTabManager);
  switch (m_pPaintManager->m_clientFrame) {
    case TKTabClientFrame::Border: {
      CTKResourceImage* pPage = PackageImage(kPageImage);
      // Both images are treated as a single state with the same margins. The plain border below is
      // reached only when neither exists.
      if (!pPage) pPage = PackageImage(kPageImageFallback);
      if (pPage) {
        const CRect rcMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
        pPage->DrawImage(pDC, r, pPage->GetStateRect(0, 1), rcMargins);
      } else if (const COLORREF clrBorder = pColors->m_clrFrameBorder.GetColor();
                 clrBorder != CTKPaintManagerColor::kNone) {
        pDC->Draw3dRect(r, clrBorder, clrBorder);
      }
      break;
    }
    case TKTabClientFrame::SingleLine: HeaderSideLine(pDC, r, 0, pColors->m_csPropertyPage[1].GetColor()); break;
    case TKTabClientFrame::None: break;
  }
  return rcHeader;
}

void CTKTabAppearancePropertyPage2007::DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) {
  if (!look.bSelected && !look.bHot) return;
  const auto position = static_cast<TKTabPosition>(look.nPosition);
  const CTKTabTurn turn(pDC, rcItem, position);
  const CRect rcImage = ImageRect(turn.View());
  // The top header's view rectangle is used as a screen rectangle without conversion; for other
  // headers turn.Rect has to convert it first.
  const BOOL bDrawn = position == TKTabPosition::Top ? DrawItemImage(pDC, rcImage, look)
                                                     : DrawTurnedImage(pDC, turn.Rect(rcImage), look);
  if (bDrawn) return;
  // No tab image: the flat tab, so that the selection still shows.
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors) return;
  CRect r = turn.View();
  r.right += 1;
  pColors->FillItem(pDC, turn.Rect(r), look);
  // The fill is already done, so for a selected tab only the frame reaches one pixel further
  // toward the client.
  if (look.bSelected) r.bottom += 1;
  turn.Frame(r, pColors->m_clrFrameBorder.GetColor());
}

BOOL CTKTabAppearancePropertyPage2007::DrawItemImage(CDC* pDC, CRect rc, const TKTabItemLook& look) {
  CTKResourceImage* pImage = PackageImage(kTabImage);
  if (!pImage) return FALSE;
  DrawState(pDC, pImage, rc, static_cast<int>(RibbonStateOf(look)), static_cast<int>(RibbonTabState::Count),
            CRect(kTabMargin, kTabMargin, kTabMargin, kTabMargin));
  return TRUE;
}

// Works with two bitmaps, one shaped like the tab on screen and one like its top view. Where the
// turn swaps the axes, a tab of 20 by 80 pixels gets a view of 80 by 20. rcScreen must be in the
// coordinates of pDC.
BOOL CTKTabAppearancePropertyPage2007::DrawTurnedImage(CDC* pDC, const CRect& rcScreen, const TKTabItemLook& look) {
  const int cx = rcScreen.Width(), cy = rcScreen.Height();
  // An empty rectangle counts as drawn, which keeps the caller from drawing the flat tab instead.
  if (cx <= 0 || cy <= 0) return TRUE;
  // This turn only maps coordinates, so it needs no device context. Its rectangle starts at the
  // origin so that mapped points can index the bitmap directly.
  const CTKTabTurn turn(nullptr, CRect(0, 0, cx, cy), static_cast<TKTabPosition>(look.nPosition));
  const CRect view = turn.View();  // the top-header size, at the origin
  const int vx = view.Width(), vy = view.Height();
  LPBYTE pScreenBits = nullptr, pViewBits = nullptr;
  // The negative heights ask for top-down rows, which the indexing below relies on; 32-bit pixels
  // need no padding at the row ends.
  HBITMAP hScreen = CTKImageManager::CreateDIB32(pDC->GetSafeHdc(), cx, -cy, &pScreenBits);
  HBITMAP hView = CTKImageManager::CreateDIB32(pDC->GetSafeHdc(), vx, -vy, &pViewBits);
  BOOL bDrawn = FALSE;
  if (hScreen && hView && pScreenBits && pViewBits) {
    CDC dcScreen, dcView;
    dcScreen.CreateCompatibleDC(pDC);
    dcView.CreateCompatibleDC(pDC);
    HGDIOBJ hOldScreen = ::SelectObject(dcScreen.GetSafeHdc(), hScreen);
    HGDIOBJ hOldView = ::SelectObject(dcView.GetSafeHdc(), hView);
    auto* pScreen = reinterpret_cast<DWORD*>(pScreenBits);
    auto* pView = reinterpret_cast<DWORD*>(pViewBits);
    // What lies under the tab, turned to the top view; the image drawn over
    // it; the result turned back into place.
    dcScreen.BitBlt(0, 0, cx, cy, pDC, rcScreen.left, rcScreen.top, SRCCOPY);
    ::GdiFlush();
    // GDI may batch its calls, so the flush has to come before the bits are read directly; the one
    // after DrawItemImage serves the copy back in the same way.
    for (int y = 0; y < vy; ++y)
      for (int x = 0; x < vx; ++x) {
        // Point gives the on-screen place of a view pixel. In a bitmap 20 pixels wide, (3, 5) is
        // element 5 * 20 + 3 = 103.
        const CPoint pt = turn.Point(x, y);
        pView[y * vx + x] = pScreen[pt.y * cx + pt.x];
      }
    // The caller has already applied ImageRect, so the view is passed unchanged; widening it again
    // would run past the bitmap.
    bDrawn = DrawItemImage(&dcView, view, look);
    ::GdiFlush();
    if (bDrawn) {
      for (int y = 0; y < vy; ++y)
        for (int x = 0; x < vx; ++x) {
          const CPoint pt = turn.Point(x, y);
          pScreen[pt.y * cx + pt.x] = pView[y * vx + x];
        }
      pDC->BitBlt(rcScreen.left, rcScreen.top, cx, cy, &dcScreen, 0, 0, SRCCOPY);
    }
    ::SelectObject(dcScreen.GetSafeHdc(), hOldScreen);
    ::SelectObject(dcView.GetSafeHdc(), hOldView);
  }
  // The bitmaps were selected out of their contexts first, as GDI does not delete a selected one.
  // Each handle is tested alone because one creation can succeed while the other fails.
  if (hScreen) ::DeleteObject(hScreen);
  if (hView) ::DeleteObject(hView);
  // Still FALSE if a bitmap could not be created, so that case gets the flat tab too.
  return bDrawn;
}

BOOL CTKTabAppearancePropertyPageAccess2007::DrawItemImage(CDC* pDC, CRect rc, const TKTabItemLook& look) {
  CTKResourceImage* pImage = PackageImage(kAccessImage);
  if (!pImage) return FALSE;
  DrawState(pDC, pImage, rc, static_cast<int>(AccessStateOf(look)), static_cast<int>(AccessTabState::Count),
            CRect(kAccessMargins));
  return TRUE;
}

// With a button height of 21 the image is 21 / 2 - 1 = 9 pixels longer; for heights below 4
// nothing is added.
CRect CTKTabAppearancePropertyPageAccess2007::ImageRect(const CRect& rcView) const {
  CRect rc = rcView;
  rc.right += Reach();
  return rc;
}

// Reports the same extra length that ImageRect adds; the two must change together, or the image
// would extend beyond the reported reach.
TKTabMargin CTKTabAppearancePropertyPageAccess2007::GetItemDrawReach() const {
  TKTabMargin reach = CTKTabAppearancePropertyPage2007::GetItemDrawReach();
  reach.right += Reach();
  return reach;
}
