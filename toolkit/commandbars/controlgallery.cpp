// The gallery's items, layout, scrolling, selection, mouse, keys and
// preview; drawing, tips and accessibility are in controlgallery_draw.cpp.
#include "toolkit/commandbars/controlgallery.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/base/exceptions.h"
#include "platform/system/locale.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbarsinternal.h"
#include "toolkit/commandbars/controlaction.h"
#include "toolkit/commandbars/controlgallery_popup.h"
#include "toolkit/commandbars/controlgalleryitems.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/gallerypaintmanager.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/refptr.h"

// Lays out the items of the linked action in wrapped rows, scrolls them, and turns mouse and key
// input into a selection, a preview and an execution. RepositionItems writes m_arrPositions as if
// nothing were scrolled; drawing rectangles and hit tests subtract m_nScrollPos, while key
// navigation reads the positions as they are. A change of rectangle, action or items must
// therefore go through Reposition before the positions are used again. Selecting an item opens a
// preview, which ends as applied on execution and as cancelled otherwise. While the gallery is
// shown as a button, it has no positions and its mouse and key handlers fall back on the popup
// control.
IMPLEMENT_SERIAL(CTKControlGallery, CTKControlPopup, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

namespace {

// "Resizable" came with this stored version.
constexpr int kSchemaGalleryResizable = 24;
// Margins beyond this are no gallery's: a damaged store.
constexpr int kMaxMargin = 10000;

// GetKeyState returns a SHORT whose high bit means down, so a held key reads as negative; the low
// bit is the toggle state and must not count.
bool IsKeyDown(int nKey) { return ::GetKeyState(nKey) < 0; }

}  // namespace

CTKControlGallery::CTKControlGallery() {
  m_controlType = TKControlType::Gallery;
  m_dwFlags = kTKControlFlagShowTooltipInMenu;
  m_nWidth = kDefaultWidth;
  m_nHeight = kDefaultHeight;
}

CTKControlGallery::~CTKControlGallery() {
  if (m_bAnimation && m_pParent && m_pParent->GetSafeHwnd()) ::KillTimer(m_pParent->GetSafeHwnd(), kAnimationTimerId);
}

// ---- items ----

void CTKControlGallery::SetItems(CTKControlGalleryItems* pItems) { SetAction(pItems ? pItems->GetAction() : nullptr); }

// The items belong to the action, not to the control, so a gallery without an action has none.
// Callers have to treat null as an empty gallery.
CTKControlGalleryItems* CTKControlGallery::GetGalleryItems() const {
  return m_pAction ? m_pAction->GetGalleryItems() : nullptr;
}

int CTKControlGallery::GetItemCount() const {
  CTKControlGalleryItems* pItems = GetGalleryItems();
  return pItems ? pItems->GetItemCount() : 0;
}

CTKControlGalleryItem* CTKControlGallery::GetItem(int nIndex) const {
  CTKControlGalleryItems* pItems = GetGalleryItems();
  return pItems ? pItems->GetItem(nIndex) : nullptr;
}

CString CTKControlGallery::GetItemText(int nIndex) const {
  CTKControlGalleryItem* pItem = GetItem(nIndex);
  return pItem ? pItem->GetCaption() : CString();
}

// The check is kept as an item id and not as an index, so it survives a reordering of the items,
// and items that share the id all show as checked.
BOOL CTKControlGallery::IsItemChecked(CTKControlGalleryItem* pItem) const {
  return pItem && pItem->GetID() == m_nCheckedId;
}

void CTKControlGallery::SetCheckedItem(int nId) {
  if (nId == m_nCheckedId) return;
  m_nCheckedId = nId;
  RedrawParent(TRUE);
}

void CTKControlGallery::SetResizable(BOOL bHorizontal, BOOL bVertical) {
  m_nResizable = (bHorizontal ? kResizeHorizontal : 0) | (bVertical ? kResizeVertical : 0);
}

// Either the bar has reduced the gallery to an icon above its caption, or the style asks for an
// icon alone. Layout, size and input handlers test this first, because m_arrPositions is empty in
// that state.
BOOL CTKControlGallery::IsShownAsButton() const {
  return m_reducedStyle == TKButtonStyle::IconAboveCaption || GetStyle() == TKButtonStyle::Icon;
}

BOOL CTKControlGallery::IsFollowedByControl() const {
  if (!m_pParent || m_pParent->GetType() != TKBarType::Popup || m_bShowBorders || !m_pControls) return FALSE;
  // The walk wraps round: only a control further down counts.
  return m_pControls->GetNext(m_nIndex, +1) > m_nIndex;
}

BOOL CTKControlGallery::IsVerticalBarPosition(TKBarPosition position) {
  return TKIsVertical(position);
}

// ---- layout ----

CRect CTKControlGallery::GetBorders() const {
  CRect rcBorders(0, 0, 0, 0);
  if (m_bShowBorders) rcBorders.SetRect(1, 1, 1, 1);
  if (m_pParent) {
    // The width reserved here has to match the one GetScrollBarRect uses, or items would run under
    // the scroll bar or leave a gap beside it.
    if (m_bShowScrollBar) {
      const CTKControlGalleryPaintManager* pPaintManager = GetGalleryPaintManager();
      rcBorders.right += IsInline() ? (pPaintManager ? pPaintManager->m_cxScroller
                                                     : CTKControlGalleryPaintManager::kScrollerWidth)
                                    : ::GetSystemMetrics(SM_CXVSCROLL);
    }
    // A plain assignment loses nothing: IsFollowedByControl is false when borders are shown, so
    // the bottom is still 0 here. The two pixels keep the items off the control below.
    if (IsFollowedByControl()) rcBorders.bottom = 2;
  }
  // Margins come on top of border and scroll bar. With a border of 1, a scroller of 15 and a right
  // margin of 4, the right side takes 20.
  rcBorders.left += m_rcMargins.left;
  rcBorders.top += m_rcMargins.top;
  rcBorders.right += m_rcMargins.right;
  rcBorders.bottom += m_rcMargins.bottom;
  return rcBorders;
}

// The window through which the items are seen. It stays put while scrolling; only the items move
// beneath it.
CRect CTKControlGallery::GetItemsRect() const {
  const CRect rcBorders = GetBorders();
  return CRect(m_rcControl.left + rcBorders.left, m_rcControl.top + rcBorders.top, m_rcControl.right - rcBorders.right,
               m_rcControl.bottom - rcBorders.bottom);
}

// Fills rows from left to right and wraps when the next item would pass the right edge. In an area
// 100 wide, items of 40 x 20 land at x 0 and 40; the third would end at 120, so it starts a row at
// y 20, and three items give a total height of 40.
void CTKControlGallery::RepositionItems() {
  CTKControlGalleryItems* pItems = GetGalleryItems();
  const int nCount = pItems ? pItems->GetItemCount() : 0;
  m_arrPositions.resize(static_cast<size_t>(nCount));
  const CRect rcArea = GetItemsRect();
  int x = rcArea.left, y = rcArea.top, nRowHeight = 0;
  BOOL bFirstInRow = TRUE;
  for (int i = 0; i < nCount; ++i) {
    GALLERYITEM_POSITION& pos = m_arrPositions[static_cast<size_t>(i)];
    CTKControlGalleryItem* pItem = pItems->GetItem(i);
    pos.pItem = pItem;
    pos.bBeginRow = FALSE;
    // An item that is skipped below keeps this empty rectangle, which is how GetNextItemInRow
    // recognises a hidden label.
    pos.rcItem.SetRectEmpty();
    if (pItem->IsLabel()) {
      // Hidden labels take no room and leave the row as it was.
      if (!m_bShowLabels) continue;
      // A heading closes the row before it, so the height of that row is added first; otherwise
      // the heading would cover its items.
      y += nRowHeight;
      pos.rcItem.SetRect(rcArea.left, y, rcArea.right, y + pItem->GetSize().cy);
      pos.bBeginRow = TRUE;
      // One blank pixel under every heading.
      y = pos.rcItem.bottom + 1;
      x = rcArea.left;
      nRowHeight = 0;
      bFirstInRow = TRUE;
      continue;
    }
    CSize sz = pItem->GetSize();
    // A width of 0 stands for an item that takes the full width of the area, and so a row of its
    // own.
    if (sz.cx == 0) sz.cx = rcArea.Width();
    if (!bFirstInRow && x + sz.cx > rcArea.right) {
      y += nRowHeight;
      x = rcArea.left;
      nRowHeight = 0;
      bFirstInRow = TRUE;
    }
    pos.bBeginRow = bFirstInRow;
    pos.rcItem.SetRect(x, y, x + sz.cx, y + sz.cy);
    nRowHeight = std::max(nRowHeight, static_cast<int>(sz.cy));
    x += sz.cx;
    bFirstInRow = FALSE;
  }
  // The last row has not been added to y yet, hence nRowHeight. Subtracting the top makes this a
  // pure height, independent of where the control lies in its bar.
  m_nTotalHeight = y + nRowHeight - rcArea.top;
}

// The content that does not fit: a total height of 300 in an area 100 high can scroll by 200, and
// content shorter than the area by 0.
int CTKControlGallery::MaxScrollPos() const {
  const CRect rcArea = GetItemsRect();
  return std::max(0, m_nTotalHeight + rcArea.top - rcArea.bottom);
}

int CTKControlGallery::ClampScrollPos(int nPos) const { return std::clamp(nPos, 0, MaxScrollPos()); }

BOOL CTKControlGallery::HasItems() const {
  // Sizes ask only whether there are items: a collection waiting for its
  // filler is not filled for that.
  CTKControlGalleryItems* pItems = GetGalleryItems();
  return pItems && (pItems->IsFillPending() || pItems->GetItemCount() > 0);
}

int CTKControlGallery::PositionCount() const {
  // Positions of items the collection no longer has are never read.
  return std::min(static_cast<int>(m_arrPositions.size()), GetItemCount());
}

// Brings positions, scroll position and scroll bar back in step. The order matters: MaxScrollPos
// reads the total height that RepositionItems has just made, and UpdateLayout needs the corrected
// scroll position.
void CTKControlGallery::Reposition() {
  if (!m_pParent || IsShownAsButton()) {
    // With no positions PositionCount is 0, so hit tests and key searches cannot find items that
    // are not on screen.
    m_arrPositions.clear();
    return;
  }
  // Not laid out yet (a copy kept for a reset, a drop-down never opened):
  // items still to be made wait for the bar's layout to place them.
  if (m_rcControl.IsRectEmpty()) {
    if (CTKControlGalleryItems* pItems = GetGalleryItems(); pItems && pItems->IsFillPending()) {
      m_arrPositions.clear();
      m_nTotalHeight = 0;
      return;
    }
  }
  RepositionItems();
  if (m_nScrollPos > MaxScrollPos()) m_nScrollPos = MaxScrollPos();
  UpdateLayout();
}

void CTKControlGallery::SetParent(CTKCommandBar* pParent) {
  // The animation timer runs on the old bar's window, so it has to be stopped while m_pParent
  // still names that bar. The motion is cut short by jumping to its target.
  if (pParent != m_pParent && m_bAnimation) {
    m_bAnimation = FALSE;
    if (m_pParent && m_pParent->GetSafeHwnd() && !IsSiblingAnimating())
      ::KillTimer(m_pParent->GetSafeHwnd(), kAnimationTimerId);
    m_nScrollPos = m_nScrollTarget;
  }
  CTKControlPopup::SetParent(pParent);
}

void CTKControlGallery::SetRect(CRect rcControl) {
  m_rcControl = rcControl;
  Reposition();
}

void CTKControlGallery::SetAction(CTKControlAction* pAction) {
  // The base links the action first, because Reposition takes its items from the linked action.
  CTKControlPopup::SetAction(pAction);
  if (pAction) Reposition();
  else m_arrPositions.clear();
}

// The part of an item that is in view. With the area from 0 to 100 and a scroll position of 60, an
// item from 50 to 70 moves to -10 to 10 and is cut to 0 to 10; one scrolled right out gives an
// empty rectangle.
CRect CTKControlGallery::GetItemDrawRect(int nIndex) const {
  if (nIndex < 0 || nIndex >= PositionCount()) return CRect(0, 0, 0, 0);
  CRect rc = m_arrPositions[static_cast<size_t>(nIndex)].rcItem;
  rc.OffsetRect(0, -m_nScrollPos);
  CRect rcVisible;
  rcVisible.IntersectRect(rc, GetItemsRect());
  return rcVisible;
}

// Returns the index of the enabled item under the point, or -1 for empty space and headings. pRect
// is written only on a hit and receives the scrolled rectangle uncut, so it may reach beyond the
// items area.
int CTKControlGallery::HitTestItem(CPoint point, CRect* pRect) const {
  if (GetEnabled() == 0 || IsShownAsButton()) return -1;
  const CRect rcArea = GetItemsRect();
  // Items scrolled out of the area are not under the pointer.
  if (!rcArea.PtInRect(point)) return -1;
  const int nCount = PositionCount();
  for (int i = 0; i < nCount; ++i) {
    CTKControlGalleryItem* pItem = GetItem(i);
    if (!pItem->GetEnabled()) continue;
    CRect rc = m_arrPositions[static_cast<size_t>(i)].rcItem;
    rc.OffsetRect(0, -m_nScrollPos);
    // Rows are placed downwards, so once an item starts below the area the ones after it cannot be
    // under the point.
    if (rc.top >= rcArea.bottom) break;
    if (!rc.PtInRect(point)) continue;
    if (pItem->IsLabel()) return -1;
    if (pRect) *pRect = rc;
    return i;
  }
  return -1;
}

// ---- scrolling ----

CWnd* CTKControlGallery::GetParentWindow() const { return m_pParent; }

BOOL CTKControlGallery::IsScrollBarEnabled() const { return GetEnabled() != 0; }

CRect CTKControlGallery::GetScrollBarRect() {
  if (!m_bShowScrollBar) return CRect(0, 0, 0, 0);
  const CTKControlGalleryPaintManager* pPaintManager = GetGalleryPaintManager();
  const int nWidth = IsInline()
                         ? (pPaintManager ? pPaintManager->m_cxScroller : CTKControlGalleryPaintManager::kScrollerWidth)
                         : ::GetSystemMetrics(SM_CXVSCROLL);
  CRect rc(m_rcControl.right - nWidth, m_rcControl.top, m_rcControl.right, m_rcControl.bottom);
  // The bar moves inside the one-pixel border. Margins are left out on purpose of the geometry:
  // with the right edge at 200 and a width of 15 the bar spans 184 to 199, and a right margin lies
  // between it and the items.
  if (m_bShowBorders) {
    rc.OffsetRect(-1, 0);
    rc.top += 1;
    rc.bottom -= 1;
  }
  if (IsFollowedByControl()) rc.bottom -= 2;
  return rc;
}

void CTKControlGallery::GetScrollInfo(SCROLLINFO* psi) {
  psi->nMin = 0;
  // Win32 scroll ranges include their maximum, so the last position is nMax - nPage + 1. A height
  // of 300 with a page of 100 gives 299 and a last position of 200, the same as MaxScrollPos.
  psi->nMax = std::max(m_nTotalHeight - 1, 0);
  psi->nPage = static_cast<UINT>(std::max(0, GetItemsRect().Height()));
  psi->nPos = m_nScrollPos;
}

void CTKControlGallery::CalcPartRects(CRect rc, TK_SCROLLBAR_POSINFO* pSBInfo, const SCROLLINFO* psi) {
  if (!IsInline()) {
    CTKScrollBase::CalcPartRects(rc, pSBInfo, psi);
    return;
  }
  // Up, down, and below them the button that opens the full gallery.
  TK_SCROLLBAR_POSINFO& spi = *pSBInfo;
  const CTKControlGalleryPaintManager* pPaintManager = GetGalleryPaintManager();
  const int nUp = pPaintManager ? pPaintManager->m_cyUpButton : kScrollButtonHeight;
  const int nDown = pPaintManager ? pPaintManager->m_cyDownButton : kScrollButtonHeight;
  spi = TK_SCROLLBAR_POSINFO();
  spi.rc = rc;
  spi.posMin = psi->nMin;
  spi.posMax = psi->nMax;
  spi.page = static_cast<int>(psi->nPage);
  spi.pos = psi->nPos;
  spi.pxLeft = rc.left;
  spi.pxRight = rc.right;
  spi.pxTop = rc.top;
  // The end of the up button is also the start of the down button, so no track is left between
  // them and the thumb has no height. With a top of 10 and buttons 20 high, up covers 10 to 30,
  // down 30 to 50, and the opening button starts at 50.
  spi.pxUpArrow = rc.top + nUp;
  spi.pxDownArrow = rc.top + nUp;
  spi.pxBottom = rc.top + nUp + nDown;
  spi.pxStop = spi.pxBottom - 1;
  spi.pxThumbTop = spi.pxThumbBottom = spi.pxDownArrow;
}

BOOL CTKControlGallery::IsScrollButtonEnabled(int nPart) const {
  if (GetEnabled() == 0) return FALSE;
  if (!IsInline()) return TRUE;
  // An inline gallery greys the arrow that has nowhere left to go; the opening button stays usable
  // at both ends.
  if (nPart == kHitUpArrow) return m_nScrollPos > 0;
  if (nPart == kHitDownArrow) return m_nScrollPos < MaxScrollPos();
  return TRUE;
}

void CTKControlGallery::UpdateScrollBar() { UpdateLayout(); }

void CTKControlGallery::RedrawScrollBar() { RedrawParent(FALSE); }

// Jumps to a position, clamped to the valid range, and ends a running animation.
void CTKControlGallery::SetScrollPos(int nPos) {
  if (!m_pParent) return;
  nPos = ClampScrollPos(nPos);
  BOOL bForce = FALSE;
  if (m_bAnimation) {
    if (m_pParent->GetSafeHwnd() && !IsSiblingAnimating()) ::KillTimer(m_pParent->GetSafeHwnd(), kAnimationTimerId);
    m_bAnimation = FALSE;
    // A stopped animation may stand exactly at the requested position; the refresh must still
    // happen, since the early return below would skip it.
    bForce = TRUE;
  }
  if (nPos == m_nScrollPos && !bForce) return;
  m_nScrollPos = nPos;
  Reposition();
  UpdateScrollBar();
  RedrawParent(FALSE);
}

void CTKControlGallery::AnimateScroll(int nTarget) {
  if (!m_pParent || !m_pParent->GetSafeHwnd()) return;
  nTarget = ClampScrollPos(nTarget);
  // While moving, compare with where the motion is going, not where it is now: a repeated request
  // for the same target must not restart the steps.
  if (m_bAnimation ? nTarget == m_nScrollTarget : nTarget == m_nScrollPos) return;
  m_bAnimation = TRUE;
  m_nScrollTarget = nTarget;
  // Slow auto-repeat takes smaller steps so that the motion stays smooth.
  const double dParts = m_nTimerElapse > 200 ? 8.0 : 3.0;
  // A distance of 60 gives steps of 20 in three parts or 7.5 in eight.
  m_dScrollStep = (m_nScrollTarget - m_nScrollPos) / dParts;
  // Positions are whole pixels, so a step below one would be cut off to no motion and the
  // animation would never end. A step of 0 also becomes 1, and the next tick then finishes at
  // once.
  if (m_dScrollStep > -1 && m_dScrollStep < 1) m_dScrollStep = m_dScrollStep < 0 ? -1 : 1;
  ::SetTimer(m_pParent->GetSafeHwnd(), kAnimationTimerId, kAnimationInterval, nullptr);
  RedrawScrollBar();
}

// Scrolling controls of a bar share one timer id on its window. Before that timer is killed this
// has to be asked, or another control's animation would freeze halfway.
BOOL CTKControlGallery::IsSiblingAnimating() const {
  for (int i = 0; m_pParent && i < m_pParent->GetControlCount(); ++i) {
    auto* pScroll = dynamic_cast<CTKScrollBase*>(m_pParent->GetControl(i));
    if (pScroll && pScroll != this && pScroll->m_bAnimation) return TRUE;
  }
  return FALSE;
}

void CTKControlGallery::OnScrollAnimationStep() {
  if (!m_bAnimation) return;
  // A full step is taken only while it is shorter than the distance left, so the target is never
  // overshot. From 0 to 60 in steps of 7.5 the position goes 7, 14, 21 and on to 56, as fractions
  // are cut; then 4 remain and the last tick lands on 60.
  if (std::fabs(m_dScrollStep) < std::abs(m_nScrollPos - m_nScrollTarget)) {
    m_nScrollPos = static_cast<int>(m_nScrollPos + m_dScrollStep);
  } else {
    m_nScrollPos = m_nScrollTarget;
    m_bAnimation = FALSE;
    // The timer is the bar's: another control may still animate on it.
    if (m_pParent && m_pParent->GetSafeHwnd() && !IsSiblingAnimating())
      ::KillTimer(m_pParent->GetSafeHwnd(), kAnimationTimerId);
  }
  Reposition();
  UpdateScrollBar();
  RedrawParent(FALSE);
  // Paint messages wait behind other messages, so the frame is painted right away to keep the
  // motion smooth.
  if (m_pParent && m_pParent->GetSafeHwnd()) ::UpdateWindow(m_pParent->GetSafeHwnd());
}

void CTKControlGallery::DoScroll(int nCmd, int nPos) {
  CTKControlGalleryItems* pItems = GetGalleryItems();
  const int nLine = pItems ? pItems->GetItemSize().cy : 0;
  const int nPage = GetItemsRect().Height();
  // Steps count from the target of a running animation, so quick clicks add up: on the way from 0
  // to 40, another line of 40 leads to 80.
  const int nStart = m_bAnimation ? m_nScrollTarget : m_nScrollPos;
  int nNew = nStart;
  switch (nCmd) {
    case SB_LINEUP:
      nNew = nStart - nLine;
      break;
    case SB_LINEDOWN:
      nNew = nStart + nLine;
      break;
    case SB_PAGEUP:
      nNew = nStart - nPage;
      break;
    case SB_PAGEDOWN:
      nNew = nStart + nPage;
      break;
    case SB_THUMBTRACK:
      nNew = nPos;
      break;
    case SB_TOP:
      nNew = 0;
      break;
    case SB_BOTTOM:
      // Beyond the last valid position, as the steps above may be too; AnimateScroll and
      // SetScrollPos clamp it.
      nNew = m_nTotalHeight;
      break;
    default:
      break;
  }
  // SB_ENDSCROLL leaves nNew at the current target, which AnimateScroll ignores. SetScrollPos
  // would instead stop the motion of an inline gallery as soon as the button is released.
  if (IsInline() && (nCmd == SB_LINEUP || nCmd == SB_LINEDOWN || nCmd == SB_ENDSCROLL)) AnimateScroll(nNew);
  else SetScrollPos(nNew);
}

BOOL CTKControlGallery::OnHookMouseWheel(UINT, short zDelta, CPoint) {
  if (IsShownAsButton()) return FALSE;
  if (CTKControlGalleryItems* pItems = GetGalleryItems()) {
    // Only the sign of the wheel delta counts: each message moves kWheelItems item heights,
    // however far the wheel turned.
    const int nStep = kWheelItems * pItems->GetItemSize().cy;
    SetScrollPos(zDelta < 0 ? m_nScrollPos + nStep : m_nScrollPos - nStep);
  }
  return TRUE;
}

// Scrolls as little as needed: an item above the area comes to its top, one below comes to its
// bottom, and one fully in view moves nothing. An index of -1 is ignored, which lets
// SetSelectedItem pass it unchecked.
void CTKControlGallery::EnsureVisible(int nIndex) {
  if (!m_pParent || !m_pParent->GetSafeHwnd() || nIndex < 0 || nIndex >= PositionCount()) return;
  const CRect rcArea = GetItemsRect();
  const CRect rcItem = m_arrPositions[static_cast<size_t>(nIndex)].rcItem;
  CRect rc = rcItem;
  rc.OffsetRect(0, -m_nScrollPos);
  int nNew;
  if (rc.top < rcArea.top) {
    nNew = rcItem.top - rcArea.top;
    if (m_bShowLabels) {
      // The heading of the item's group comes into view with it when both fit.
      for (int j = nIndex - 1; j >= 0; --j) {
        const GALLERYITEM_POSITION& pos = m_arrPositions[static_cast<size_t>(j)];
        // Going back, the distance to the item only matters while both fit. In an area 100 high
        // with an item 20 high, a heading up to 80 above the item's top can still be shown with
        // it.
        if (rcItem.top - pos.rcItem.top > rcArea.Height() - rcItem.Height()) break;
        if (GetItem(j)->IsLabel()) {
          nNew = pos.rcItem.top - rcArea.top;
          break;
        }
      }
    }
  } else if (rc.bottom > rcArea.bottom) {
    nNew = rcItem.bottom - rcArea.bottom;
  } else {
    return;
  }
  SetScrollPos(nNew);
}

int CTKControlGallery::SetTopIndex(int nIndex) {
  if (nIndex < 0 || nIndex >= PositionCount()) return -1;
  // The position is clamped, so an item near the end may come into view without reaching the top;
  // the result is 0 all the same.
  SetScrollPos(m_arrPositions[static_cast<size_t>(nIndex)].rcItem.top - GetItemsRect().top);
  return 0;
}

// ---- selection and preview ----

void CTKControlGallery::RedrawItem(int nIndex, BOOL bAnimate) {
  // Drawing a single item is enough only when the collection allows it; otherwise the whole
  // control is redrawn.
  CTKControlGalleryItems* pItems = GetGalleryItems();
  if (!pItems || !pItems->IsRedrawChangedItemsOnly()) {
    RedrawParent(bAnimate);
    return;
  }
  if (!m_pParent || !IsVisible()) return;
  const CRect rc = GetItemDrawRect(nIndex);
  if (!rc.IsRectEmpty()) m_pParent->Redraw(&rc, bAnimate);
}

void CTKControlGallery::StartPreview() {
  m_bPreview = TRUE;
  NotifySite(kNotifyPreviewStart);
}

void CTKControlGallery::EndPreview(UINT nCode) {
  if (!m_bPreview) return;
  // Cleared before the notification, so an owner that changes the selection from its handler does
  // not end the same preview twice.
  m_bPreview = FALSE;
  NotifySite(nCode);
}

void CTKControlGallery::OnSelectedItemChanged() { NotifySite(kNotifySelChange); }

// Old indexes may mean other items now, so the selection and scroll position are dropped before
// the layout is made again, and a preview of an item that may be gone is cancelled.
void CTKControlGallery::OnItemsChanged() {
  m_nSelectedItem = -1;
  m_nScrollPos = 0;
  Reposition();
  EndPreview(kNotifyPreviewCancel);
}

void CTKControlGallery::SetSelectedItem(int nIndex) {
  // An index no item has selects nothing and leaves everything as it was.
  if (nIndex < -1 || nIndex >= GetItemCount()) return;
  // The notifications below run the owner's code, which may release the control; the reference
  // keeps the members valid until the end.
  const CTKRefPtr<CTKControl> hold(this);
  const int nOld = m_nSelectedItem;
  m_bHideSelection = FALSE;
  m_bPressed = FALSE;
  m_nSelectedItem = nIndex;
  // Marks the selection as not made by the mouse, so that OnMouseMove does not clear it while the
  // pointer is over empty space.
  m_bKeyboardSelected = TRUE;
  CTKControlGalleryItems* pItems = GetGalleryItems();
  if (pItems && pItems->IsRedrawChangedItemsOnly()) {
    // The old item is redrawn first, at the scroll position where it was last drawn; EnsureVisible
    // may change that position.
    RedrawItem(nOld, TRUE);
    EnsureVisible(nIndex);
    RedrawItem(nIndex, FALSE);
  } else {
    EnsureVisible(nIndex);
    RedrawParent(TRUE);
  }
  if (nIndex != -1 && m_pParent && m_pParent->GetSafeHwnd())
    ::NotifyWinEvent(EVENT_OBJECT_FOCUS, m_pParent->GetSafeHwnd(), m_nId, nIndex + 1);
  if (nIndex != -1) {
    if (!m_bPreview) StartPreview();
    // Tested again because the owner may have ended the preview while it was told of the start.
    if (m_bPreview) NotifySite(kNotifyPreviewChange);
  } else if (m_bPreview) {
    // The owner hears that nothing is selected before it hears that the preview is cancelled.
    NotifySite(kNotifyPreviewChange);
    EndPreview(kNotifyPreviewCancel);
  }
  OnSelectedItemChanged();
}

// Takes the highlight away but keeps m_nSelectedItem, so the index alone does not tell whether a
// selection is visible; m_bHideSelection has to be read with it.
void CTKControlGallery::HideSelection() {
  const CTKRefPtr<CTKControl> hold(this);
  m_bHideSelection = TRUE;
  m_bKeyboardSelected = FALSE;
  if (m_nSelectedItem != -1) RedrawItem(m_nSelectedItem, TRUE);
  if (m_bPreview) {
    if (m_nSelectedItem != -1) NotifySite(kNotifyPreviewChange);
    EndPreview(kNotifyPreviewCancel);
  }
  OnSelectedItemChanged();
}

BOOL CTKControlGallery::SetSelected(int nSelected) {
  if (IsShownAsButton()) return CTKControlPopup::SetSelected(nSelected);
  if (nSelected == kTKSelectedNone) {
    m_bPressed = FALSE;
    m_nPressedHt = 0;
    HideSelection();
  } else if (nSelected == kTKSelectedKeyboard || nSelected == kTKSelectedKeyboardBack) {
    if (m_bHideSelection || m_nSelectedItem == -1) {
      // An inline gallery takes the keyboard with no item selected, so that Return or Space can
      // open it in OnHookKeyDown. A dropped-down one starts at its first item going forward and at
      // its last going back.
      const int nFirst = IsInline() ? -1 : GetNextItem(-1, nSelected == kTKSelectedKeyboard ? +1 : -1);
      SetSelectedItem(nFirst);
    }
  }
  return CTKControl::SetSelected(nSelected);
}

BOOL CTKControlGallery::IsFocused() const { return !IsShownAsButton() && GetSelected() != kTKSelectedNone; }

BOOL CTKControlGallery::IsComboGalleryHost() const {
  return dynamic_cast<CTKControlComboBoxGalleryPopupBar*>(m_pParent) != nullptr;
}

void CTKControlGallery::OnCalcDynamicSize(DWORD) {
  // A combo box's gallery keeps its selected item through a new layout; other galleries start
  // without one.
  if (IsComboGalleryHost()) return;
  m_nSelectedItem = -1;
  m_bPressed = FALSE;
  m_bHideSelection = FALSE;
}

BOOL CTKControlGallery::SetPopuped(BOOL bPopuped) {
  // Whether the popup opens or closes, a preview must not outlive the change.
  EndPreview(kNotifyPreviewCancel);
  return CTKControlPopup::SetPopuped(bPopuped);
}

// ---- the mouse ----

void CTKControlGallery::OnMouseMove(CPoint point) {
  if (IsShownAsButton()) {
    CTKControlPopup::OnMouseMove(point);
    return;
  }
  const CTKRefPtr<CTKControl> hold(this);
  const int nHit = HitTestItem(point);
  bool bKeep = false;
  if (nHit == -1) {
    // A selection made by key stays while the pointer is over no item; otherwise the slightest
    // mouse movement beside the items would undo the keys.
    if (m_bKeyboardSelected) {
      bKeep = true;
    } else if (point == CPoint(-1, -1) && m_nSelectedItem != -1) {
      HideSelection();
      return;
    }
  }
  if (!bKeep && (nHit != m_nSelectedItem || m_bHideSelection || m_bKeyboardSelected)) {
    const int nOld = m_nSelectedItem;
    m_nSelectedItem = nHit;
    m_bHideSelection = FALSE;
    m_bKeyboardSelected = FALSE;
    m_bPressed = FALSE;
    CTKControlGalleryItems* pItems = GetGalleryItems();
    if (pItems && pItems->IsRedrawChangedItemsOnly()) {
      RedrawItem(nOld, TRUE);
      RedrawItem(nHit, FALSE);
    } else {
      RedrawParent(TRUE);
    }
    // A running preview follows the pointer at once. Without one, the hover timer starts, and
    // OnMouseHover begins the preview when the pointer has rested on an item.
    if (m_bPreview) {
      NotifySite(kNotifyPreviewChange);
    } else if (nHit != -1 && m_pParent && m_pParent->GetSafeHwnd()) {
      // The bar selects the control first, so that its own, longer hover
      // delay does not replace the gallery's.
      if (m_pParent->GetSelected() != m_nIndex) m_pParent->SetSelected(m_nIndex, FALSE);
      ::SetTimer(m_pParent->GetSafeHwnd(), CTKCommandBar::kHoverTimerId, kHoverDelay, nullptr);
    }
    if (nHit == -1) EndPreview(kNotifyPreviewCancel);
    OnSelectedItemChanged();
  }
  if (m_bPressed && m_ptPressed != CPoint(-1, -1) && m_nSelectedItem != -1 &&
      (std::abs(point.x - m_ptPressed.x) > kDragThreshold || std::abs(point.y - m_ptPressed.y) > kDragThreshold)) {
    // The point (-1, -1) marks the drag as reported, so one press sends the notification at most
    // once.
    m_ptPressed = CPoint(-1, -1);
    NotifySite(kNotifyBeginDrag);
  }
  // The highlighted scroll part changes with the pointer only while no scroll press is being
  // tracked. OnClick later reads it from m_nPressedHt.
  if (!GetTrackInfo()) {
    const int nHot = HitTest(point);
    if (nHot != m_nPressedHt) {
      m_nPressedHt = nHot;
      RedrawParent(FALSE);
    }
  }
}

void CTKControlGallery::OnMouseHover() {
  if (IsShownAsButton()) {
    CTKControlPopup::OnMouseHover();
    return;
  }
  if (!m_pParent) return;
  const CTKRefPtr<CTKControl> hold(this);
  // The selection or the bar may have changed while the timer ran, so a late hover starts no
  // preview for a control that is no longer selected.
  if (IsSelectionShown() && !m_bPreview && m_pParent->GetSelected() == m_nIndex) {
    StartPreview();
    NotifySite(kNotifyPreviewChange);
  }
  // The parent is tested again: the notifications above may have taken the control out of its bar.
  if (m_pParent && m_pParent->IsPopupOnHover()) CTKControlPopup::OnMouseHover();
}

void CTKControlGallery::OnClick(BOOL bKeyboard, CPoint pt) {
  if (IsShownAsButton()) {
    CTKControlPopup::OnClick(bKeyboard, pt);
    return;
  }
  if (!m_pParent) return;
  const CTKRefPtr<CTKControl> hold(this);
  CTKCommandBar* pBar = m_pParent;
  const CTKRefPtr<CTKCommandBar> holdBar(pBar);
  if (IsCustomizeMode()) {
    pBar->SetPopupedControl(-1);
    pBar->SetSelected(-1);
    CustomizeStartDrag(pt);
    return;
  }
  if (bKeyboard || GetEnabled() == 0) return;
  pBar->SetPopupedControl(-1);
  pBar->SetSelected(m_nIndex, FALSE);
  // Brings the selected item and the scroll part up to date for the point of the click; the switch
  // below relies on both.
  OnMouseMove(pt);
  // The move may have notified the owner, and a control moved to another bar must not go on with
  // this click.
  if (m_pParent != pBar) return;
  switch (m_nPressedHt) {
    case kHitStop:
      pBar->SetPopupedControl(m_nIndex, FALSE);
      return;
    case 0:
      // A key selection survives a move over empty space, so a click there must not press the item
      // chosen by key.
      if (m_nSelectedItem == -1 || m_bKeyboardSelected) return;
      // The press only arms the item; OnLButtonUp executes it, which leaves room for a drag in
      // between.
      m_bPressed = TRUE;
      m_ptPressed = pt;
      RedrawParent(FALSE);
      return;
    default:
      TrackScrollClick(pBar->GetSafeHwnd(), pt, &m_spi, IsKeyDown(VK_SHIFT));
      return;
  }
}

void CTKControlGallery::OnLButtonUp(CPoint point) {
  if (IsShownAsButton()) {
    CTKControlPopup::OnLButtonUp(point);
    return;
  }
  // In a popup bar a release over a shown selection is enough, without a press on the item, so the
  // user can hold the button, move to an item and let go.
  const BOOL bPopupChoice = m_pParent && m_pParent->GetPosition() == TKBarPosition::Popup && IsSelectionShown();
  if (!m_bPressed && !bPopupChoice) return;
  const CTKRefPtr<CTKControl> hold(this);
  m_bPressed = FALSE;
  RedrawParent(TRUE);
  OnExecute();
}

void CTKControlGallery::OnExecute() {
  const CTKRefPtr<CTKControl> hold(this);
  // The preview is closed as applied first, so a handler of the execution does not run inside a
  // preview that is still open.
  EndPreview(kNotifyPreviewApply);
  // Only a chosen item executes the control.
  CTKControlGalleryItem* pItem = GetItem(m_nSelectedItem);
  if (!pItem) return;
  // The item's own handler may change or empty the collection, so the item is held through the
  // call.
  const CTKRefPtr<CTKControlGalleryItem> holdItem(pItem);
  // A nonzero result means the item has dealt with the click itself, and the control is not
  // executed.
  if (pItem->OnClick()) return;
  CTKControlPopup::OnExecute();
}

// ---- keys ----

int CTKControlGallery::OnHookKeyDown(UINT nChar, LPARAM lParam) {
  if (IsShownAsButton()) return CTKControlPopup::OnHookKeyDown(nChar, lParam);
  if (!IsFocused() || !m_pParent) return kTKKeyRefused;
  const CTKRefPtr<CTKControl> hold(this);
  if (m_nSelectedItem == -1 && IsInline()) {
    // Other keys are refused here, so an inline gallery without a selected item does not trap the
    // arrow keys.
    if (nChar != VK_RETURN && nChar != VK_SPACE) return kTKKeyRefused;
    m_pParent->SetPopupedControl(m_nIndex, TRUE);
    return kTKKeyTaken;
  }
  // A mirrored bar shows the items from right to left, so the arrows are swapped to keep moving
  // the way they point.
  if (m_pParent->GetSafeHwnd() && (m_pParent->GetExStyle() & WS_EX_LAYOUTRTL)) {
    if (nChar == VK_LEFT) nChar = VK_RIGHT;
    else if (nChar == VK_RIGHT) nChar = VK_LEFT;
  }
  int nFound = -1;
  switch (nChar) {
    case VK_TAB:
      if (!IsKeyDown(VK_SHIFT)) {
        nFound = GetNextItem(m_nSelectedItem, +1);
        // GetNextItem wraps round, and an index not beyond the current one reveals it. With items
        // 0 to 4, Tab on 4 finds 0 and is refused, so Tab can leave the gallery instead of
        // circling in it.
        if (nFound <= m_nSelectedItem) return kTKKeyRefused;
      } else {
        nFound = GetNextItem(m_nSelectedItem, -1);
        if (nFound == -1 || nFound >= m_nSelectedItem) return kTKKeyRefused;
      }
      break;
    case VK_RETURN:
    case VK_SPACE:
      OnExecute();
      return kTKKeyRefused;
    case VK_PRIOR:
    case VK_NEXT:
      nFound = GetNextItemByPage(m_nSelectedItem, nChar == VK_PRIOR ? -1 : +1);
      break;
    case VK_HOME:
      nFound = GetNextItem(-1, +1);
      break;
    case VK_END:
      nFound = GetNextItem(-1, -1);
      break;
    case VK_LEFT:
    case VK_RIGHT:
      nFound = GetNextItemInRow(m_nSelectedItem, nChar == VK_LEFT ? -1 : +1);
      break;
    case VK_UP:
    case VK_DOWN: {
      const int nStep = nChar == VK_UP ? -1 : +1;
      nFound = GetNextItemInColumn(m_nSelectedItem, nStep);
      if (nFound == -1) {
        // Another control of the bar that way takes the key; else round.
        const int nNext = m_pControls ? m_pControls->GetNext(m_nIndex, nStep) : -1;
        // GetNext wraps too, so the index must really lie in the direction of the key. If it does
        // not, the search starts afresh: Down goes to the first item and Up to the last.
        if (nNext != -1 && (nStep < 0 ? nNext < m_nIndex : nNext > m_nIndex)) return kTKKeyRefused;
        nFound = GetNextItem(-1, nStep);
      }
      break;
    }
    default:
      return kTKKeyRefused;
  }
  if (nFound == -1) return kTKKeyRefused;
  SetSelectedItem(nFound);
  return kTKKeyTaken;
}

// Finds the next item that is no heading, going round the end once. From -1 it begins at the first
// or last item and does not wrap. It returns nFrom when no other item qualifies, so callers cannot
// take a result as a real move.
int CTKControlGallery::GetNextItem(int nFrom, int nStep) const {
  const int nCount = GetItemCount();
  if (nCount == 0 || nStep == 0) return -1;
  nStep = nStep > 0 ? 1 : -1;
  int i = nFrom == -1 && nStep < 0 ? nCount - 1 : nFrom + nStep;
  bool bWrapped = false;
  for (int nGuard = 0; nGuard <= nCount + 1; ++nGuard) {
    if (i < 0 || i >= nCount) {
      if (bWrapped || nFrom == -1) return -1;
      bWrapped = true;
      i = i < 0 ? nCount - 1 : 0;
    }
    if (i == nFrom) return nFrom;
    if (!GetItem(i)->IsLabel()) return i;
    i += nStep;
  }
  return -1;
}

int CTKControlGallery::GetNextItemInRow(int nFrom, int nStep) const {
  CTKControlGalleryItems* pItems = GetGalleryItems();
  const int nCount = PositionCount();
  if (!pItems || nCount == 0 || nFrom < 0 || nFrom >= nCount) return -1;
  const int nItemWidth = pItems->GetItemSize().cx;
  // With room for less than two items side by side there are no rows to move in, so Left and Right
  // walk through the whole list.
  if (nItemWidth == 0 || GetItemsRect().Width() < 2 * nItemWidth) return GetNextItem(nFrom, nStep);
  auto shown = [this](int i) { return !m_arrPositions[static_cast<size_t>(i)].rcItem.IsRectEmpty(); };
  auto begins = [this](int i) { return m_arrPositions[static_cast<size_t>(i)].bBeginRow; };
  // Movement stays within the row and goes round: with items 3, 4 and 5 in a row, Left on 3 gives
  // 5 and Right on 5 gives 3. Hidden labels are passed over by their empty rectangles.
  if (nStep < 0) {
    if (!begins(nFrom)) {
      for (int j = nFrom - 1; j >= 0; --j)
        if (shown(j)) return j;
      return nFrom;
    }
    // At the row's start: round to its last item.
    int nEnd = nFrom + 1;
    while (nEnd < nCount && !begins(nEnd)) ++nEnd;
    for (int j = nEnd - 1; j > nFrom; --j)
      if (shown(j)) return j;
    return nFrom;
  }
  for (int j = nFrom + 1; j < nCount; ++j) {
    if (!shown(j)) continue;
    if (!begins(j)) return j;
    // The next shown item begins another row, so the current item is the last of its own.
    break;
  }
  // At the row's end: round to its first item.
  int j = nFrom;
  while (j > 0 && !begins(j)) --j;
  return j;
}

int CTKControlGallery::GetNextItemInColumn(int nFrom, int nStep) const {
  const int nCount = PositionCount();
  if (nFrom < 0 || nFrom >= nCount) return GetNextItem(-1, nStep);
  nStep = nStep > 0 ? 1 : -1;
  const int nLeft = m_arrPositions[static_cast<size_t>(nFrom)].rcItem.left;
  for (int j = nFrom + nStep; j >= 0 && j < nCount; j += nStep) {
    const GALLERYITEM_POSITION& pos = m_arrPositions[static_cast<size_t>(j)];
    // Columns are matched by the exact left edge. With three equal items in a row, Down on 1 gives
    // 4; with mixed widths, rows without an item at that edge are skipped.
    if (!GetItem(j)->IsLabel() && pos.rcItem.left == nLeft) return j;
  }
  return -1;
}

int CTKControlGallery::GetNextItemByPage(int nFrom, int nStep) const {
  const int nCount = PositionCount();
  if (nCount == 0) return -1;
  // Without a valid start the search begins at the first item for Page Down and at the last for
  // Page Up.
  if (nFrom < 0 || nFrom >= nCount) nFrom = GetNextItem(-1, nStep);
  if (nFrom < 0 || nFrom >= nCount) return nFrom;
  const int nPage = GetItemsRect().Height();
  const CRect rcFrom = m_arrPositions[static_cast<size_t>(nFrom)].rcItem;
  int nBest = nFrom;
  nStep = nStep > 0 ? 1 : -1;
  for (int j = nFrom + nStep; j >= 0 && j < nCount; j += nStep) {
    const GALLERYITEM_POSITION& pos = m_arrPositions[static_cast<size_t>(j)];
    if (GetItem(j)->IsLabel()) continue;
    // Measured between bottoms going down and between tops going up, so the item reached fits in
    // the area together with the start. With rows of 20 and a page of 100, a row 80 away is taken
    // and one 100 away is not.
    const int nDistance = nStep < 0 ? rcFrom.top - pos.rcItem.top : pos.rcItem.bottom - rcFrom.bottom;
    if (nDistance > nPage) break;
    if (nDistance < nPage) nBest = j;
  }
  return nBest;
}

// Looks for a caption without regard to case, going round so that the item at nStartAfter comes
// last. With five items and a start after 3 the order is 4, 0, 1, 2, 3, so repeated calls step
// through all matches and a single match is found again.
int CTKControlGallery::FindItem(int nStartAfter, const CString& strText, BOOL bExact) const {
  const int nCount = GetItemCount();
  const int nLength = strText.GetLength();
  if (nCount == 0 || nLength == 0) return -1;
  int nStart = nStartAfter + 1;
  if (nStart < 0 || nStart >= nCount) nStart = 0;
  for (int k = 0; k < nCount; ++k) {
    const int i = (nStart + k) % nCount;
    const CString strCaption = GetItem(i)->GetCaption();
    if (bExact) {
      if (::CompareStringW(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, strCaption.GetString(), strCaption.GetLength(),
                           strText.GetString(), nLength) == CSTR_EQUAL)
        return i;
      continue;
    }
    // Compares only as many characters as both have; the length test then refuses captions shorter
    // than the text. "Arial" matches "Ar", but "A" does not.
    const int nCompared = std::min(nLength, strCaption.GetLength());
    if (::CompareStringW(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, strCaption.GetString(), nCompared,
                         strText.GetString(), nCompared) == CSTR_EQUAL &&
        strCaption.GetLength() >= nLength)
      return i;
  }
  return -1;
}

// ---- size ----

CSize CTKControlGallery::GetSize(CDC* pDC) {
  if (IsShownAsButton()) {
    // The look sizes it as a button: without the gallery's own size.
    const int nWidth = m_nWidth, nHeight = m_nHeight;
    m_nWidth = m_nHeight = 0;
    const CSize sz = CTKControlPopup::GetSize(pDC);
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    return sz;
  }
  CSize sz(m_nWidth, m_nHeight);
  // A width stored or set below the minimum is raised so that one item still fits between the
  // borders; the height is left alone.
  if (m_nResizable && HasItems()) sz.cx = std::max(static_cast<int>(sz.cx), GetCustomizeMinWidth());
  return sz;
}

BOOL CTKControlGallery::IsCustomizeResizeAllow() const {
  if (IsShownAsButton() || !HasItems()) return 0;
  // Returns the resize bits and not a plain TRUE, so the caller can tell horizontal from vertical.
  return m_nResizable;
}

int CTKControlGallery::GetCustomizeMinWidth() const {
  CTKControlGalleryItems* pItems = GetGalleryItems();
  if (!m_pParent || !HasItems()) return 0;
  // A drop-down opened from another gallery is never narrower than that gallery.
  if (m_pParent->GetType() == TKBarType::Popup)
    if (CTKControl* pOpener = m_pParent->GetControlPopup(); pOpener && pOpener != this &&
                                                           pOpener->GetType() == TKControlType::Gallery)
      return pOpener->GetRect().Width();
  const CRect rcBorders = GetBorders();
  // Full-width items report a width of 0 and count as 16 here. With borders of 1 on the left and
  // 16 on the right, the minimum is 33.
  return std::max(static_cast<int>(pItems->GetItemSize().cx), 16) + rcBorders.left + rcBorders.right;
}

int CTKControlGallery::GetCustomizeMinHeight() const {
  CTKControlGalleryItems* pItems = GetGalleryItems();
  if (!m_pParent || !HasItems()) return 0;
  const CRect rcBorders = GetBorders();
  // Unlike the width, the lower limit covers item and borders together: an item 20 high with
  // borders of 1 and 1 gives 22, which becomes 32.
  return std::max(static_cast<int>(pItems->GetItemSize().cy) + rcBorders.top + rcBorders.bottom, 32);
}

void CTKControlGallery::AdjustDropDownRect(CRect& rc, BOOL) const {
  if (IsShownAsButton()) return;
  // Replaces the control's rectangle by an empty one at its top left corner, a pixel to the left,
  // so the drop-down is placed from there and not from the lower edge.
  rc.SetRect(m_rcControl.left - 1, m_rcControl.top, m_rcControl.left - 1, m_rcControl.top);
}

// ---- copies and the stored form ----

void CTKControlGallery::Copy(CTKControl* pSource, BOOL bRecursive) {
  CTKControlPopup::Copy(pSource, bRecursive);
  auto* pGallery = dynamic_cast<CTKControlGallery*>(pSource);
  // A source of another class has none of these settings. Selection, scroll position and checked
  // id are not taken over here either.
  if (!pGallery || pGallery == this) return;
  m_bShowLabels = pGallery->m_bShowLabels;
  m_bShowBorders = pGallery->m_bShowBorders;
  m_bShowScrollBar = pGallery->m_bShowScrollBar;
  m_rcMargins = pGallery->m_rcMargins;
  m_nResizable = pGallery->m_nResizable;
}

CTKControl* CTKControlGallery::Clone(BOOL bRecursive) { return CTKControlPopup::Clone(bRecursive); }

void CTKControlGallery::DoPropExchange(CTKPropExchange* pPX) {
  CTKControlPopup::DoPropExchange(pPX);
  // The exchange works on local copies that start with the current values: storing writes them
  // out, and loading can still refuse them without having touched the members.
  BOOL bShowLabels = m_bShowLabels;
  BOOL bShowBorders = m_bShowBorders;
  BOOL bShowScrollBar = m_bShowScrollBar;
  CRect rcMargins = m_rcMargins;
  int nResizable = m_nResizable;
  PropExchangeBoolDefault(pPX, u"ShowLabels", &bShowLabels, TRUE);
  PropExchangeBoolDefault(pPX, u"ShowBorders", &bShowBorders, TRUE);
  PropExchangeBoolDefault(pPX, u"ShowScrollBar", &bShowScrollBar, TRUE);
  PropExchangeRect(pPX, u"GalleryMargin", &rcMargins, CRect(0, 0, 0, 0));
  // An older store has no such value, and the gallery then keeps the setting it has.
  if (pPX->m_nSchema >= kSchemaGalleryResizable) PropExchangeIntDefault(pPX, u"Resizable", &nResizable, 0);
  if (!pPX->IsLoading()) return;
  // Everything read and checked before the gallery changes.
  auto marginOk = [](LONG v) { return v >= 0 && v <= kMaxMargin; };
  // Any bit besides the two resize flags refuses the store, which also catches negative numbers,
  // since their high bits are set.
  if ((nResizable & ~(kResizeHorizontal | kResizeVertical)) != 0 || !marginOk(rcMargins.left) ||
      !marginOk(rcMargins.top) || !marginOk(rcMargins.right) || !marginOk(rcMargins.bottom))
    AfxThrowArchiveException(CArchiveException::badIndex);
  m_bShowLabels = bShowLabels != FALSE;
  m_bShowBorders = bShowBorders != FALSE;
  m_bShowScrollBar = bShowScrollBar != FALSE;
  m_rcMargins = rcMargins;
  m_nResizable = nResizable;
}
