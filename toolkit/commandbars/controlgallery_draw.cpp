// The gallery's drawing, tips and accessibility.
#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "platform/shell/oleacc.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbarsinternal.h"
#include "toolkit/commandbars/controlgallery.h"
#include "toolkit/commandbars/controlgalleryitems.h"
#include "toolkit/commandbars/gallerypaintmanager.h"
#include "toolkit/common/tooltipcontext.h"

// Gives null when the control has no paint manager; the drawing code tests for that and then draws
// nothing.
CTKControlGalleryPaintManager* CTKControlGallery::GetGalleryPaintManager() const {
  CTKBarPaintManager* pLook = GetPaintManager();
  return pLook ? pLook->GetGalleryPaintManager() : nullptr;
}

// One object paints both the items and the scroll bar, so the gallery's painter is handed out
// wherever the scrolling base asks for its own. A null passes through unchanged.
CTKScrollBarPaintManager* CTKControlGallery::GetScrollBarPaintManager() const { return GetGalleryPaintManager(); }

void CTKControlGallery::FillControl(CDC* pDC, CRect rcControl) {
  if (CTKControlGalleryPaintManager* pPaintManager = GetGalleryPaintManager())
    pPaintManager->FillControl(pDC, this, rcControl);
}

// The background goes first, then the items, then the scroll bar or the inline buttons. DrawItems
// has lifted its clip by then, so the last step may paint outside the item area.
void CTKControlGallery::Draw(CDC* pDC) {
  if (IsShownAsButton()) {
    CTKControlPopup::Draw(pDC);
    return;
  }
  FillControl(pDC, m_rcControl);
  DrawItems(pDC);
  // This setting hides the inline form's buttons as well as the ordinary scroll bar.
  if (!m_bShowScrollBar) return;
  if (IsInline()) DrawPopupScrollButtons(pDC);
  else if (CTKControlGalleryPaintManager* pPaintManager = GetGalleryPaintManager())
    pPaintManager->DrawScrollBar(pDC, this);
}

void CTKControlGallery::DrawPopupScrollButtons(CDC* pDC) {
  if (CTKControlGalleryPaintManager* pPaintManager = GetGalleryPaintManager())
    pPaintManager->DrawPopupScrollButtons(pDC, this);
}

// Positions are stored unscrolled and shifted here for each paint. With a scroll of 30, an item
// stored at 100 to 120 lands at 70 to 90; if the area ends at 60, its top is past the end and the
// loop stops.
void CTKControlGallery::DrawItems(CDC* pDC) {
  CTKControlGalleryItems* pItems = GetGalleryItems();
  if (!pItems) return;
  const CRect rcArea = GetItemsRect();
  const int nSaved = pDC->SaveDC();
  // Rows partly scrolled out are still drawn whole; this clip keeps them off the borders and the
  // scroll bar.
  pDC->IntersectClipRect(rcArea);
  const int nSelected = IsSelectionShown() ? m_nSelectedItem : -1;
  const BOOL bEnabled = GetEnabled() != 0;
  // The layout can be out of step with the collection, so only positions that still have an item
  // are walked and GetItem below is used without a test.
  const int nCount = PositionCount();
  for (int i = 0; i < nCount; ++i) {
    const GALLERYITEM_POSITION& pos = m_arrPositions[static_cast<size_t>(i)];
    CRect rc = pos.rcItem;
    rc.OffsetRect(0, -m_nScrollPos);
    if (rc.bottom < rcArea.top) continue;
    // Positions go down the rows: nothing further shows.
    if (rc.top > rcArea.bottom) break;
    // A hidden label keeps its place in the list with an empty rectangle, so indexes still match
    // the collection.
    if (rc.IsRectEmpty()) continue;
    CTKControlGalleryItem* pItem = pItems->GetItem(i);
    const BOOL bItemEnabled = bEnabled && pItem->GetEnabled();
    const BOOL bSelected = i == nSelected;
    // The press flag belongs to the whole gallery, so it shows only on the selected item, and not
    // at all while the selection is hidden.
    const BOOL bPressed = bSelected && m_bPressed;
    const BOOL bChecked = IsItemChecked(pItem);
    // A nonzero answer from PreDrawItem means the item is already painted, and its own Draw is
    // left out.
    if (!pItems->PreDrawItem(pDC, this, pItem, rc, bItemEnabled, bSelected, bPressed, bChecked))
      pItem->Draw(pDC, this, rc, bItemEnabled, bSelected, bPressed, bChecked);
  }
  // Lifts the clip and also undoes the background mode and text colour that items set without
  // restoring.
  pDC->RestoreDC(nSaved);
}

// ---- tips ----

INT_PTR CTKControlGallery::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  // Gives -1 where the gallery has no item tips to offer, and 0 over a gap or a label. Over an
  // item the result is its image index, or its id if it has none: image 5 with id 100 gives 5,
  // image -1 with id 100 gives 100.
  CTKControlGalleryItems* pItems = GetGalleryItems();
  if (IsShownAsButton() || !pItems || pItems->GetItemCount() == 0) return -1;
  CRect rcItem;
  const int nHit = HitTestItem(point, &rcItem);
  CTKControlGalleryItem* pItem = GetItem(nHit);
  if (!pItem) return 0;
  const INT_PTR nTool = pItem->GetImageIndex() >= 0 ? pItem->GetImageIndex() : pItem->GetID();
  // Without a structure to fill, the caller gets only the tool number. The rectangle passed on is
  // moved by the scroll but not clipped.
  if (pTI) {
    const CString strTip = pItem->GetToolTip();
    const CString strDescription = pItem->GetDescription();
    CTKToolTipContext::InitToolInfoEx(pTI, m_pParent ? m_pParent->GetSafeHwnd() : nullptr, rcItem, nTool, strTip,
                                      strTip, strDescription, pItems->GetImageManager());
  }
  return nTool;
}

// ---- accessibility ----

namespace {

// The string is allocated for the accessibility client, which frees it under the COM rules for
// returned strings.
BSTR GalleryBstr(const CString& strText) { return ::SysAllocString(strText.GetString()); }

}  // namespace

HRESULT CTKControlGallery::GetAccessibleChildCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = GetItemCount();
  return S_OK;
}

HRESULT CTKControlGallery::GetAccessibleChild(VARIANT child, IDispatch** dispatch) {
  if (!dispatch) return E_POINTER;
  *dispatch = nullptr;
  // Child ids start at 1, so CHILDID_SELF, which is 0, is refused here along with ids past the
  // last item.
  const int nChild = GetChildIndex(&child);
  if (nChild < 1 || nChild > GetItemCount()) return E_INVALIDARG;
  // Items are simple elements of the gallery.
  return S_FALSE;
}

HRESULT CTKControlGallery::GetAccessibleName(VARIANT child, BSTR* name) {
  if (!name) return E_POINTER;
  const int nChild = GetChildIndex(&child);
  if (nChild == CHILDID_SELF) return CTKControlPopup::GetAccessibleName(child, name);
  CTKControlGalleryItem* pItem = GetItem(nChild - 1);
  if (!pItem) return E_INVALIDARG;
  // An item without a caption, such as a bare picture, is named by its tip instead.
  CString strName = CTKBarPaintManager::StripMnemonics(pItem->GetCaption());
  if (strName.IsEmpty()) strName = pItem->GetToolTip();
  *name = GalleryBstr(strName);
  return S_OK;
}

HRESULT CTKControlGallery::GetAccessibleRole(VARIANT child, VARIANT* role) {
  if (!role) return E_POINTER;
  const int nChild = GetChildIndex(&child);
  // Self must be let through before the lookup, since its id less one is -1 and finds no item.
  if (nChild != CHILDID_SELF && !GetItem(nChild - 1)) return E_INVALIDARG;
  role->vt = VT_I4;
  role->lVal = nChild == CHILDID_SELF ? ROLE_SYSTEM_LIST : ROLE_SYSTEM_LISTITEM;
  return S_OK;
}

HRESULT CTKControlGallery::GetAccessibleState(VARIANT child, VARIANT* state) {
  if (!state) return E_POINTER;
  const int nChild = GetChildIndex(&child);
  if (nChild == CHILDID_SELF) return CTKControlPopup::GetAccessibleState(child, state);
  CTKControlGalleryItem* pItem = GetItem(nChild - 1);
  if (!pItem) return E_INVALIDARG;
  LONG lState = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
  // The current item is reported as focus and the checked item as selection, so the two states can
  // sit on different children.
  if (nChild - 1 == m_nSelectedItem) lState |= STATE_SYSTEM_FOCUSED;
  if (IsItemChecked(pItem)) lState |= STATE_SYSTEM_SELECTED;
  state->vt = VT_I4;
  state->lVal = lState;
  return S_OK;
}

HRESULT CTKControlGallery::GetAccessibleDefaultAction(VARIANT child, BSTR* action) {
  if (!action) return E_POINTER;
  const int nChild = GetChildIndex(&child);
  if (nChild == CHILDID_SELF) return CTKControlPopup::GetAccessibleDefaultAction(child, action);
  if (!GetItem(nChild - 1)) return E_INVALIDARG;
  *action = ::SysAllocString(u"Click");
  return S_OK;
}

HRESULT CTKControlGallery::AccessibleSelect(LONG flags, VARIANT child) {
  const int nChild = GetChildIndex(&child);
  if (nChild == CHILDID_SELF) return CTKControlPopup::AccessibleSelect(flags, child);
  if (!GetItem(nChild - 1)) return E_INVALIDARG;
  SetSelectedItem(nChild - 1);
  return S_OK;
}

HRESULT CTKControlGallery::AccessibleDoDefaultAction(VARIANT child) {
  const int nChild = GetChildIndex(&child);
  if (nChild == CHILDID_SELF) return CTKControlPopup::AccessibleDoDefaultAction(child);
  if (!GetItem(nChild - 1)) return E_INVALIDARG;
  SetSelectedItem(nChild - 1);
  return S_OK;
}

HRESULT CTKControlGallery::AccessibleLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) {
  if (!left || !top || !width || !height) return E_POINTER;
  const int nChild = GetChildIndex(&child);
  if (nChild == CHILDID_SELF) return CTKControlPopup::AccessibleLocation(left, top, width, height, child);
  if (!GetItem(nChild - 1)) return E_INVALIDARG;
  *left = *top = *width = *height = 0;
  // Without a window there is nothing to convert to screen coordinates, so the call succeeds with
  // the zeros just stored.
  if (!m_pParent || !m_pParent->GetSafeHwnd()) return S_OK;
  // The rectangle is clipped to the item area, so a partly scrolled item reports only the part
  // that shows.
  CRect rc = GetItemDrawRect(nChild - 1);
  m_pParent->ClientToScreen(&rc);
  *left = rc.left;
  *top = rc.top;
  *width = rc.Width();
  *height = rc.Height();
  return S_OK;
}

// The base first decides whether the point is on the control at all, and its answer stands over a
// gap, a label or a disabled item. Over an item only lVal is replaced: index 2 becomes child 3.
// The variant's type stays as the base set it.
HRESULT CTKControlGallery::AccessibleHitTest(LONG x, LONG y, VARIANT* child) {
  const HRESULT hr = CTKControlPopup::AccessibleHitTest(x, y, child);
  if (hr != S_OK || !m_pParent) return hr;
  CPoint pt(x, y);
  m_pParent->ScreenToClient(&pt);
  const int nHit = HitTestItem(pt);
  if (nHit != -1) child->lVal = nHit + 1;
  return S_OK;
}
