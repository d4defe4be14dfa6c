/*
 * Paints tabs, pane and buttons with visual style parts, deciding at each call whether the style
 * is active and otherwise handing over to the default set. RefreshMetrics opens both themes and
 * takes colours from the tab theme, so it must run before the painters. Top tabs are drawn
 * straight into the target; for the other positions the part is drawn upright off screen and its
 * pixels are turned into place.
 */
#include "toolkit/tabmanager/tabcolorsetnative.h"

#include <cstring>
#include <utility>

#include "platform/gdi/syscolors.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/visualstyleparts.h"
#include "toolkit/common/winthemewrapper.h"
#include "toolkit/tabmanager/tabmanager.h"
#include "toolkit/tabmanager/tabpaintmanager.h"
#include "toolkit/tabmanager/tabturn.h"

// Creates the wrappers only; the themes are opened by RefreshMetrics.
CTKTabColorSetWinNative::CTKTabColorSetWinNative()
    : m_pThemeTab(std::make_unique<CTKWinThemeWrapper>()), m_pThemeToolBar(std::make_unique<CTKWinThemeWrapper>()) {}

// Defined here because the header only forward-declares CTKWinThemeWrapper, and unique_ptr needs
// the complete type to delete it.
CTKTabColorSetWinNative::~CTKTabColorSetWinNative() = default;

// The tab theme answers for the toolbar parts as well: the button painters below ask only this.
BOOL CTKTabColorSetWinNative::IsVisualStyle() { return m_pThemeTab->IsAppThemed(); }

void CTKTabColorSetWinNative::RefreshMetrics() {
  // The default values go in first, so the early return without a style, or a colour the style
  // fails to supply, leaves a usable entry.
  CTKTabColorSetDefault::RefreshMetrics();
  m_pThemeTab->OpenThemeData(nullptr, u"TAB");
  m_pThemeToolBar->OpenThemeData(nullptr, u"TOOLBAR");
  if (!IsVisualStyle()) return;
  // The style draws the pane: no property-page frame lines.
  for (CTKPaintManagerColor& clr : m_csPropertyPage) clr.SetStandardValue(kNone);
  COLORREF clr = 0;
  if (SUCCEEDED(m_pThemeTab->GetThemeColor(tkvs::tab::kPane, 0, tkvs::kFillColorHint, &clr)))
    m_clrClientFace.SetStandardValue(clr);
  if (SUCCEEDED(m_pThemeTab->GetThemeColor(tkvs::tab::kItem, tkvs::kNormal, tkvs::kTextColor, &clr)))
    m_clrNormalText.SetStandardValue(clr);
  // Selected and highlighted text first take the normal colour, then the style's own where it has
  // one. A style with a normal text colour but no hot one therefore shows hot tabs in the normal
  // colour.
  m_clrSelectedText.SetStandardValue(m_clrNormalText.GetColor());
  m_clrHighlightText.SetStandardValue(m_clrNormalText.GetColor());
  if (SUCCEEDED(m_pThemeTab->GetThemeColor(tkvs::tab::kItem, tkvs::tab::kSelected, tkvs::kTextColor, &clr)))
    m_clrSelectedText.SetStandardValue(clr);
  if (SUCCEEDED(m_pThemeTab->GetThemeColor(tkvs::tab::kItem, tkvs::kHot, tkvs::kTextColor, &clr)))
    m_clrHighlightText.SetStandardValue(clr);
  m_clrInactiveText.SetStandardValue(m_clrNormalText.GetColor());
}

COLORREF CTKTabColorSetWinNative::FillItem(CDC* pDC, CRect rc, const TKTabItemLook& look) {
  if (!IsVisualStyle()) return CTKTabColorSetDefault::FillItem(pDC, rc, look);
  int nPart = tkvs::tab::kItem;
  // First wins over last, so a lone item uses the first part. A selected last item keeps the
  // middle part.
  if (look.bFirst) nPart = tkvs::tab::kItemFirst;
  else if (look.bLast && !look.bSelected) nPart = tkvs::tab::kItemLast;
  const int nState = look.bSelected ? tkvs::tab::kSelected : look.bHot ? tkvs::kHot : tkvs::kNormal;
  const auto position = static_cast<TKTabPosition>(look.nPosition);
  // In top-header terms: one pixel out at the start, far side and end; the
  // selected tab reaches further toward the client.
  const CTKTabTurn turn(pDC, rc, position);
  // The view's bottom is the side toward the client. For a top header, a view of (10,5)-(90,25)
  // becomes (9,4)-(91,25), and its bottom moves on to 27 when selected.
  CRect view = turn.View();
  view.InflateRect(1, 1, 1, 0);
  if (look.bSelected) {
    if (position == TKTabPosition::Top) view.bottom += 2;
    if (position == TKTabPosition::Left) view.bottom += 1;
  }
  if (position == TKTabPosition::Top)
    m_pThemeTab->DrawThemeBackground(pDC->GetSafeHdc(), nPart, nState, &view, nullptr);
  else DrawTurnedPart(pDC, turn.Rect(view), nPart, nState, look.nPosition);
  // A themed part has no single fill colour, so the pane's colour is reported instead.
  return m_clrClientFace.GetColor();
}

void CTKTabColorSetWinNative::DrawTurnedPart(CDC* pDC, const CRect& rc, int nPart, int nState, int nPosition) {
  const int cx = rc.Width(), cy = rc.Height();
  if (cx <= 0 || cy <= 0) return;
  // Built at the origin without a DC, since it serves only to map points between the two bitmaps.
  const CTKTabTurn turn(nullptr, CRect(0, 0, cx, cy), static_cast<TKTabPosition>(nPosition));
  const CRect view = turn.View();  // the top-header size, at the origin
  CDC dcScreen, dcView;
  dcScreen.CreateCompatibleDC(pDC);
  dcView.CreateCompatibleDC(pDC);
  LPBYTE pScreenBits = nullptr, pViewBits = nullptr;
  // The negative height asks for top-down rows, so pixel (x, y) lies at y * width + x, as the
  // loops below assume.
  HBITMAP hScreen = CTKImageManager::CreateDIB32(pDC->GetSafeHdc(), cx, -cy, &pScreenBits);
  HBITMAP hView = CTKImageManager::CreateDIB32(pDC->GetSafeHdc(), view.Width(), -view.Height(), &pViewBits);
  // Either bitmap may have been created alone, so each is released separately; the tab is then
  // left undrawn.
  if (!hScreen || !hView || !pScreenBits || !pViewBits) {
    if (hScreen) ::DeleteObject(hScreen);
    if (hView) ::DeleteObject(hView);
    return;
  }
  // The previous bitmaps are kept because a bitmap still selected into a DC cannot be deleted.
  HGDIOBJ hOldScreen = ::SelectObject(dcScreen.GetSafeHdc(), hScreen);
  HGDIOBJ hOldView = ::SelectObject(dcView.GetSafeHdc(), hView);
  auto* pScreen = reinterpret_cast<DWORD*>(pScreenBits);
  auto* pView = reinterpret_cast<DWORD*>(pViewBits);
  const int vx = view.Width(), vy = view.Height();
  // What lies under the tab, turned to the top view; the part drawn over
  // it; and the result turned back into place.
  dcScreen.BitBlt(0, 0, cx, cy, pDC, rc.left, rc.top, SRCCOPY);
  ::GdiFlush();
  // GDI may batch its calls, so the flush comes before the bits are read directly. For a 20 x 80
  // side tab the view is 80 x 20, and view pixel (x, y) is read from pt.y * 20 + pt.x.
  for (int y = 0; y < vy; ++y)
    for (int x = 0; x < vx; ++x) {
      const CPoint pt = turn.Point(x, y);
      pView[y * vx + x] = pScreen[pt.y * cx + pt.x];
    }
  const CRect rcPart(0, 0, vx, vy);
  // Drawn over the copied background, so transparent or partly transparent areas of the part blend
  // with what is already on the target.
  m_pThemeTab->DrawThemeBackground(dcView.GetSafeHdc(), nPart, nState, &rcPart, nullptr);
  ::GdiFlush();
  // Uses the same mapping with source and target exchanged, which undoes the first turn exactly.
  // The flush before it makes sure the part has reached the bits.
  for (int y = 0; y < vy; ++y)
    for (int x = 0; x < vx; ++x) {
      const CPoint pt = turn.Point(x, y);
      pScreen[pt.y * cx + pt.x] = pView[y * vx + x];
    }
  pDC->BitBlt(rc.left, rc.top, cx, cy, &dcScreen, 0, 0, SRCCOPY);
  ::SelectObject(dcScreen.GetSafeHdc(), hOldScreen);
  ::SelectObject(dcView.GetSafeHdc(), hOldView);
  ::DeleteObject(hScreen);
  ::DeleteObject(hView);
}

void CTKTabColorSetWinNative::FillClient(CDC* pDC, CRect rc, CTKTabManager* pTabManager) {
  if (!IsVisualStyle()) {
    CTKTabColorSetDefault::FillClient(pDC, rc, pTabManager);
    return;
  }
  const int nPosition = m_pPaintManager ? m_pPaintManager->GetPosition() : 0;
  // The pane reaches under the tabs of a bottom or right header by a pixel.
  if (nPosition == static_cast<int>(TKTabPosition::Bottom)) rc.bottom += 1;
  // rc is a copy, so the extension does not reach the caller.
  if (nPosition == static_cast<int>(TKTabPosition::Right)) rc.right += 1;
  m_pThemeTab->DrawThemeBackground(pDC->GetSafeHdc(), tkvs::tab::kPane, 0, &rc, nullptr);
}

void CTKTabColorSetWinNative::FillFramePart(CDC* pDC, CRect /*rcClip*/, CTKTabManager* pTabManager) {
  if (!IsVisualStyle() || !pTabManager || !m_pPaintManager || pTabManager->GetItemCount() == 0) return;
  CRect rc = pTabManager->GetClientRect();
  if (m_pPaintManager->m_clientFrame == TKTabClientFrame::Border) rc.InflateRect(2, 2);
  // The pane's corner at the start of the header, where the first tab
  // stands.
  CPoint pt;
  switch (static_cast<TKTabPosition>(m_pPaintManager->GetPosition())) {
    case TKTabPosition::Top:
      pt = CPoint(rc.left, rc.top);
      break;
    case TKTabPosition::Left:
      pt = CPoint(rc.left, rc.top);
      break;
    case TKTabPosition::Bottom:
      // A rectangle's bottom and right lie outside it: with bottom = 100 the last row is 99.
      pt = CPoint(rc.left, rc.bottom - 1);
      break;
    case TKTabPosition::Right:
      pt = CPoint(rc.right - 1, rc.top);
      break;
  }
  // The exclusion stays in the DC after the return, which is what shields the pixel from the items
  // painted next.
  pDC->ExcludeClipRect(pt.x, pt.y, pt.x + 1, pt.y + 1);
}

void CTKTabColorSetWinNative::FillStateButton(CDC* pDC, CRect rc, const TKTabItemLook& look) {
  if (!IsVisualStyle() || !look.bSelected) {
    CTKTabColorSetDefault::FillStateButton(pDC, rc, look);
    return;
  }
  m_pThemeToolBar->DrawThemeBackground(pDC->GetSafeHdc(), tkvs::toolbar::kButton,
                                       look.bHot ? tkvs::toolbar::kHotChecked : tkvs::toolbar::kChecked, &rc, nullptr);
}

// With a style, a pressed button leaves rc unmoved, unlike the default set, and a button neither
// pressed nor hot gets no face.
void CTKTabColorSetWinNative::FillNavigateButton(CDC* pDC, CTKTabManagerNavigateButton* pButton, CRect& rc) {
  if (!IsVisualStyle()) {
    CTKTabColorSetDefault::FillNavigateButton(pDC, pButton, rc);
    return;
  }
  if (IsButtonPressed(pButton))
    m_pThemeToolBar->DrawThemeBackground(pDC->GetSafeHdc(), tkvs::toolbar::kButton, tkvs::kPressed, &rc, nullptr);
  else if (IsButtonHot(pButton))
    m_pThemeToolBar->DrawThemeBackground(pDC->GetSafeHdc(), tkvs::toolbar::kButton, tkvs::kHot, &rc, nullptr);
  pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
}
