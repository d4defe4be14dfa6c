// The tab manager's collection, selection, keyboard, tooltips and hot
// tracking, the items and the navigate buttons. The tracking loops are in
// tabmanager_input.cpp, the layout in tablayout.cpp.
#include "toolkit/tabmanager/tabmanager.h"

#include "platform/framework/afxgdi.h"
#include "platform/window/toolinfo.h"
#include "platform/window/winuser.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/tooltipcontext.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupinput.h"
#include "toolkit/tabmanager/tabmanagerres.h"

namespace {

// A string that cannot be loaded leaves str empty, and PerformToolHitTest then reports no tooltip
// for a button carrying it.
CString LoadText(UINT nID) {
  CString str;
  str.LoadString(nID);
  return str;
}

}  // namespace

// ---- navigate buttons ----

CTKTabManagerNavigateButton::CTKTabManagerNavigateButton(CTKTabManager* pManager, TKNavigateButtonId id,
                                                         TKNavigateButtonFlags flags)
    : m_id(id), m_flags(flags), m_pManager(pManager) {}

// The manager must still be alive here, since its highlight pointer is read and cleared so that
// the next mouse move does not ask a deleted button for its rectangle.
CTKTabManagerNavigateButton::~CTKTabManagerNavigateButton() {
  if (m_pManager && m_pManager->m_pHighlightedNavigateButton == this) m_pManager->m_pHighlightedNavigateButton = nullptr;
}

CSize CTKTabManagerNavigateButton::GetSize() const {
  const SIZE sz = m_pManager->GetMetrics().szNavigateButton;
  return CSize(sz.cx, sz.cy);
}

// Takes the button's extent along the header off nLength: with the default 14 by 15 button, 14 for
// a top or bottom header and 15 for a left or right one. A hidden button takes nothing.
void CTKTabManagerNavigateButton::AdjustHeaderLength(int& nLength) {
  if (!m_pManager->IsNavigateButtonVisible(this)) return;
  nLength -= m_pManager->IsHorizontalPosition() ? GetSize().cx : GetSize().cy;
}

void CTKTabManagerNavigateButton::Reposition(CRect& rcHeader) { RepositionAutomatic(rcHeader); }

void CTKTabManagerNavigateButton::RepositionAutomatic(CRect& rcHeader) {
  if (m_pManager->GetLayout() == TKTabLayout::MultiRow || !m_pManager->IsNavigateButtonVisible(this)) {
    // An empty rectangle is how a button is hidden: HitTestNavigateButton skips it, and rcHeader
    // keeps its full length.
    m_rcButton.SetRectEmpty();
    return;
  }
  Place(rcHeader);
}

// Puts the button at the far end of rcHeader, centred across it, and cuts that end off, so the
// next button placed lands before this one. With a header of 0..300 by 0..22 and a 14 by 15
// button, nBottom is 11 + 7 = 18, the button covers 286..300 by 3..18, and the header then ends at
// 286.
void CTKTabManagerNavigateButton::Place(CRect& rcHeader) {
  const CSize sz = GetSize();
  if (m_pManager->IsHorizontalPosition()) {
    const int nBottom = (rcHeader.top + rcHeader.bottom) / 2 + sz.cy / 2;
    m_rcButton.SetRect(rcHeader.right - sz.cx, nBottom - sz.cy, rcHeader.right, nBottom);
    rcHeader.right -= sz.cx;
  } else {
    const int nLeft = (rcHeader.left + rcHeader.right) / 2 - sz.cx / 2;
    m_rcButton.SetRect(nLeft, rcHeader.bottom - sz.cy, nLeft + sz.cx, rcHeader.bottom);
    rcHeader.bottom -= sz.cy;
  }
}

// Plain buttons act on the call with bRepeat FALSE, whereas the scroll arrows override this and
// act on the calls with bRepeat TRUE. A caller must keep the two kinds of call apart.
void CTKTabManagerNavigateButton::OnExecute(BOOL bRepeat) {
  if (!bRepeat) m_pManager->OnNavigateButtonClick(this);
}

// The array owns its buttons, so they are deleted before the pointers are dropped. Their
// destructors reach into the manager, which therefore has to outlive this call.
void CTKTabManagerNavigateButtons::RemoveAll() {
  for (INT_PTR i = 0; i < GetSize(); ++i) delete GetAt(i);
  CArray::RemoveAll();
}

// Room is set aside beforehand just for arrows that are shown regardless. Whether an automatic
// arrow appears depends on the items' length, which RepositionAutomatic compares later.
void CTKTabManager::CNavigateButtonArrow::AdjustHeaderLength(int& nLength) {
  if (m_flags == TKNavigateButtonFlags::Always) CTKTabManagerNavigateButton::AdjustHeaderLength(nLength);
}

void CTKTabManager::CNavigateButtonArrow::Reposition(CRect& rcHeader) {
  // Update has to see the header before Place shortens it, because the right arrow works out its
  // enabled state from that length.
  Update(rcHeader);
  RepositionAutomatic(rcHeader);
}

void CTKTabManager::CNavigateButtonArrow::RepositionAutomatic(CRect& rcHeader) {
  const TKTabLayout layout = m_pManager->GetLayout();
  if (layout == TKTabLayout::MultiRow || m_flags == TKNavigateButtonFlags::Never) {
    m_rcButton.SetRectEmpty();
    return;
  }
  // Never was handled above, so a flag other than Automatic means the arrow is placed even when
  // all items fit.
  if (m_flags != TKNavigateButtonFlags::Automatic) {
    Place(rcHeader);
    return;
  }
  // In this layout the items are shrunk to fit the header, so there is nothing to scroll to.
  if (layout == TKTabLayout::SizeToFit) {
    m_rcButton.SetRectEmpty();
    return;
  }
  const BOOL bHorizontal = m_pManager->IsHorizontalPosition();
  const int nHeaderLength = bHorizontal ? rcHeader.Width() : rcHeader.Height();
  const int nEndMargin = m_pManager->GetMetrics().headerMargin.right;
  const int nOffset = m_pManager->GetScrollOffset();
  // Automatic arrows appear once the items run past the header. With a length of 200, no end
  // margin and no scrolling, items of 201 give 200 > 200 and no arrow, while 202 brings it up. A
  // negative offset also shows it, as otherwise a scrolled header that has grown wide enough would
  // offer no way back.
  if (m_pManager->GetItemsLength() + nOffset - 1 > nHeaderLength - nEndMargin || nOffset < 0)
    Place(rcHeader);
  else
    m_rcButton.SetRectEmpty();
}

CTKTabManager::CNavigateButtonArrowLeft::CNavigateButtonArrowLeft(CTKTabManager* pManager, TKNavigateButtonFlags flags)
    : CNavigateButtonArrow(pManager, TKNavigateButtonId::Left, flags) {}

// The texts are loaded again at each layout because the header may have moved to another side.
// Offset 0 is the start of the items, so scrolling back is possible just below it.
void CTKTabManager::CNavigateButtonArrowLeft::Update(const CRect&) {
  m_strToolTip = LoadText(m_pManager->IsHorizontalPosition() ? TK_IDS_TAB_SCROLLLEFT : TK_IDS_TAB_SCROLLUP);
  m_bEnabled = m_pManager->GetScrollOffset() < 0;
}

void CTKTabManager::CNavigateButtonArrowLeft::OnExecute(BOOL bRepeat) {
  if (bRepeat) m_pManager->OnScroll(FALSE);
}

CTKTabManager::CNavigateButtonArrowRight::CNavigateButtonArrowRight(CTKTabManager* pManager,
                                                                   TKNavigateButtonFlags flags)
    : CNavigateButtonArrow(pManager, TKNavigateButtonId::Right, flags) {}

void CTKTabManager::CNavigateButtonArrowRight::Update(const CRect& rcHeader) {
  const BOOL bHorizontal = m_pManager->IsHorizontalPosition();
  m_strToolTip = LoadText(bHorizontal ? TK_IDS_TAB_SCROLLRIGHT : TK_IDS_TAB_SCROLLDOWN);
  const TKTabMargin& margin = m_pManager->GetMetrics().headerMargin;
  const int nHeaderLength = bHorizontal ? rcHeader.Width() : rcHeader.Height();
  // 28: room the two arrows take when shown.
  m_bEnabled = (nHeaderLength - margin.right - margin.left - 28) < (m_pManager->GetItemsLength() + m_pManager->GetScrollOffset());
}

void CTKTabManager::CNavigateButtonArrowRight::OnExecute(BOOL bRepeat) {
  if (bRepeat) m_pManager->OnScroll(TRUE);
}

namespace {

// Outline and filling use the text colour set in the DC, so the caller chooses the glyph's colour
// through SetTextColor. With bFill FALSE the null brush leaves the inside untouched.
void DrawTriangle(CDC* pDC, const POINT (&pts)[3], BOOL bFill) {
  HDC hDC = pDC->GetSafeHdc();
  const COLORREF clr = ::GetTextColor(hDC);
  HPEN hPen = ::CreatePen(PS_SOLID, 1, clr);
  HBRUSH hBrush = bFill ? ::CreateSolidBrush(clr) : static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  HGDIOBJ hOldPen = ::SelectObject(hDC, hPen);
  HGDIOBJ hOldBrush = ::SelectObject(hDC, hBrush);
  ::Polygon(hDC, pts, 3);
  ::SelectObject(hDC, hOldBrush);
  ::SelectObject(hDC, hOldPen);
  ::DeleteObject(hPen);
  // The old objects are selected back first, since GDI does not delete a pen or brush that is
  // still selected. The null brush is a stock object and is not ours to delete.
  if (bFill) ::DeleteObject(hBrush);
}

}  // namespace

// The tip points left on a horizontal header and up on a vertical one. The points are offsets from
// the centre, 4 pixels deep and 8 along the base.
void CTKTabManager::CNavigateButtonArrowLeft::DrawGlyph(CDC* pDC, const CRect& rc, BOOL bFill) {
  const int x = rc.CenterPoint().x, y = rc.CenterPoint().y;
  if (m_pManager->IsHorizontalPosition()) {
    const POINT pts[3] = {{x + 2, y - 5}, {x - 2, y - 1}, {x + 2, y + 3}};
    DrawTriangle(pDC, pts, bFill);
  } else {
    const POINT pts[3] = {{x - 5, y + 2}, {x - 1, y - 2}, {x + 3, y + 2}};
    DrawTriangle(pDC, pts, bFill);
  }
}

// Mirrors the left arrow's glyph about the centre, so the tip points right or down with the same
// size.
void CTKTabManager::CNavigateButtonArrowRight::DrawGlyph(CDC* pDC, const CRect& rc, BOOL bFill) {
  const int x = rc.CenterPoint().x, y = rc.CenterPoint().y;
  if (m_pManager->IsHorizontalPosition()) {
    const POINT pts[3] = {{x - 2, y - 5}, {x + 2, y - 1}, {x - 2, y + 3}};
    DrawTriangle(pDC, pts, bFill);
  } else {
    const POINT pts[3] = {{x - 5, y - 2}, {x - 1, y + 2}, {x + 3, y - 2}};
    DrawTriangle(pDC, pts, bFill);
  }
}

CTKTabManager::CNavigateButtonClose::CNavigateButtonClose(CTKTabManager* pManager, TKNavigateButtonFlags flags)
    : CTKTabManagerNavigateButton(pManager, TKNavigateButtonId::Close, flags) {
  m_strToolTip = LoadText(TK_IDS_TAB_CLOSE);
}

void CTKTabManager::CNavigateButtonClose::DrawGlyph(CDC* pDC, const CRect& rc, BOOL) {
  const int x = rc.CenterPoint().x, y = rc.CenterPoint().y;
  HDC hDC = pDC->GetSafeHdc();
  HPEN hPen = ::CreatePen(PS_SOLID, 1, ::GetTextColor(hDC));
  HGDIOBJ hOld = ::SelectObject(hDC, hPen);
  // Each diagonal is drawn twice, one pixel apart, to give a stroke two pixels wide. LineTo leaves
  // out its end point, so the ends lie one pixel further: from y - 3 to y + 4 colours rows y - 3
  // to y + 3, and the rising lines cover the same seven rows.
  const POINT lines[4][2] = {{{x - 4, y - 3}, {x + 3, y + 4}},
                             {{x - 3, y - 3}, {x + 4, y + 4}},
                             {{x - 4, y + 3}, {x + 3, y - 4}},
                             {{x - 3, y + 3}, {x + 4, y - 4}}};
  for (const auto& line : lines) {
    ::MoveToEx(hDC, line[0].x, line[0].y, nullptr);
    ::LineTo(hDC, line[1].x, line[1].y);
  }
  ::SelectObject(hDC, hOld);
  ::DeleteObject(hPen);
}

CTKTabManager::CNavigateButtonTabClose::CNavigateButtonTabClose(CTKTabManager* pManager, CTKTabManagerItem* pItem,
                                                               TKNavigateButtonFlags flags)
    : CNavigateButtonClose(pManager, flags) {
  // The item ties the button to one tab: visibility then follows that item's IsClosable, where the
  // header's own close button follows the selected item.
  m_pItem = pItem;
}

// ---- items ----

namespace {

// A square 32-bit canvas whose pixels can be turned.
class TurnCanvas {
 public:
  TurnCanvas(HDC hReference, int n) : m_n(n) {
    m_dc.CreateCompatibleDC(CDC::FromHandle(hReference));
    // The negative height asks for rows stored from the top down, which is the order Pixel counts
    // in.
    m_hBitmap = CTKImageManager::CreateDIB32(hReference, n, -n, &m_pBits);
    if (m_hBitmap) m_hOld = ::SelectObject(m_dc.GetSafeHdc(), m_hBitmap);
  }
  // The bitmap must leave the DC before it can be deleted. The DC itself is a member and is
  // destroyed after this body, so it is still usable here.
  ~TurnCanvas() {
    if (m_hOld) ::SelectObject(m_dc.GetSafeHdc(), m_hOld);
    if (m_hBitmap) ::DeleteObject(m_hBitmap);
  }
  TurnCanvas(const TurnCanvas&) = delete;
  TurnCanvas& operator=(const TurnCanvas&) = delete;
  BOOL IsValid() const { return m_hBitmap && m_pBits; }
  CDC* DC() { return &m_dc; }
  // x and y must lie in 0..m_n - 1, as nothing is checked. Pixels are 32 bits wide, so a row has
  // no padding and its stride is m_n.
  DWORD* Pixel(int x, int y) { return reinterpret_cast<DWORD*>(m_pBits) + static_cast<size_t>(y) * m_n + x; }
  // Into other, turned a quarter counter-clockwise, or clockwise.
  void TurnInto(TurnCanvas& other, BOOL bClockwise) {
    ::GdiFlush();
    // GDI may still hold batched drawing, so the flush comes before the bits are read directly.
    // For n = 16 the corner (0, 0) goes to (15, 0) clockwise and to (0, 15) counter-clockwise. One
    // turn undoes the other exactly, which DrawImage relies on to keep the background unchanged.
    // Both canvases must have the same size.
    for (int y = 0; y < m_n; ++y)
      for (int x = 0; x < m_n; ++x) {
        if (bClockwise)
          *other.Pixel(m_n - 1 - y, x) = *Pixel(x, y);
        else
          *other.Pixel(y, m_n - 1 - x) = *Pixel(x, y);
      }
  }

 private:
  int m_n;
  CDC m_dc;
  HBITMAP m_hBitmap = nullptr;
  HGDIOBJ m_hOld = nullptr;
  LPBYTE m_pBits = nullptr;
};

}  // namespace

void CTKTabManagerItem::DrawImage(CDC* pDC, CRect rc, CTKImageManagerIcon* pIcon) {
  if (!pDC || !pIcon || rc.IsRectEmpty()) return;
  // The state images have a fixed precedence: disabled beats highlighted, which beats selected. A
  // selected tab under the mouse thus shows its hot image.
  CTKImageHandle* pImage = &pIcon->GetNormalImage();
  if (!m_bEnabled)
    pImage = &pIcon->GetDisabledImage();
  else if (m_pTabManager && m_pTabManager->GetHighlighted() == this)
    pImage = &pIcon->GetHotImage();
  else if (m_pTabManager && m_pTabManager->GetSelectedItem() == this)
    pImage = &pIcon->GetCheckedImage();
  // TurnCanvas handles squares, so an icon rectangle with unequal sides is drawn upright even on a
  // left or right header.
  const BOOL bTurn = m_pTabManager && m_pTabManager->GetMetrics().bTurnIcons &&
                     !m_pTabManager->IsHorizontalPosition() && rc.Width() == rc.Height();
  if (!bTurn) {
    pIcon->Draw(pDC, rc.TopLeft(), *pImage, rc.Size());
    return;
  }
  // The background is turned back, the icon drawn upright on it, and the
  // whole turned forward again, so that only the icon ends up turned.
  const int n = rc.Width();
  TurnCanvas area(pDC->GetSafeHdc(), n), upright(pDC->GetSafeHdc(), n);
  // If either canvas could not be created, the icon is drawn upright instead of being left out.
  if (!area.IsValid() || !upright.IsValid()) {
    pIcon->Draw(pDC, rc.TopLeft(), *pImage, rc.Size());
    return;
  }
  area.DC()->BitBlt(0, 0, n, n, pDC, rc.left, rc.top, SRCCOPY);
  area.TurnInto(upright, FALSE);
  pIcon->Draw(upright.DC(), CPoint(0, 0), *pImage, CSize(n, n));
  upright.TurnInto(area, TRUE);
  pDC->BitBlt(rc.left, rc.top, n, n, area.DC(), 0, 0, SRCCOPY);
}

CTKTabManagerItem::CTKTabManagerItem() = default;

CTKTabManagerItem::~CTKTabManagerItem() { MarkupReleaseElement(m_pMarkupUIElement); }

CString CTKTabManagerItem::GetCaption() const { return m_pTabManager ? m_pTabManager->GetItemCaption(this) : m_strCaption; }

// The comparison uses the stored text, not GetCaption, whose answer comes from the manager. Markup
// belongs to the old text, so it is released before the new text is parsed, and parsing needs a
// manager that has a markup context at the time of the call.
void CTKTabManagerItem::SetCaption(const CString& text) {
  if (text == m_strCaption) return;
  m_strCaption = text;
  MarkupReleaseElement(m_pMarkupUIElement);
  if (m_pTabManager && m_pTabManager->GetMarkupContext())
    m_pMarkupUIElement = MarkupParseText(m_pTabManager->GetMarkupContext(), m_strCaption);
  OnItemChanged();
}

COLORREF CTKTabManagerItem::GetColor() const { return m_pTabManager ? m_pTabManager->GetItemColor(this) : m_clrItem; }

void CTKTabManagerItem::SetEnabled(BOOL bEnabled) {
  if (bEnabled == m_bEnabled) return;
  m_bEnabled = bEnabled;
  OnItemChanged();
}

void CTKTabManagerItem::SetVisible(BOOL bVisible) {
  if (bVisible == m_bVisible) return;
  m_bVisible = bVisible;
  OnItemChanged();
}

// The item's buttons lose their old places along with the old rectangle. They cannot be hit until
// the layout places them again.
void CTKTabManagerItem::SetRect(const CRect& rc) {
  m_rcItem = rc;
  for (INT_PTR i = 0; i < m_arrNavigateButtons.GetSize(); ++i) m_arrNavigateButtons[i]->SetRect(CRect());
}

// Goes straight to OnItemClick, so OnBeforeItemClick gets no chance to refuse, unlike with
// PerformItemClick.
void CTKTabManagerItem::Select() {
  if (m_pTabManager) m_pTabManager->OnItemClick(this);
}

// The manager drops its reference in here, so the item may be destroyed by the time the call
// returns. Touch no member afterwards.
void CTKTabManagerItem::Remove() {
  if (m_pTabManager) m_pTabManager->DeleteItem(m_nIndex);
}

void CTKTabManagerItem::OnRemoved() { m_arrNavigateButtons.RemoveAll(); }

void CTKTabManagerItem::OnItemChanged() {
  if (m_pTabManager) m_pTabManager->Reposition();
}

// ---- the manager ----

CTKTabManager::CRowIndexer::CRowIndexer(CTKTabManager* pManager) : m_pManager(pManager) { SetRowCount(1); }

// Storage is replaced just when the count changes. Row 0 is then set to span all items, for an
// empty manager 0 to -1, while further rows are left for the caller to fill. A count below 1 is
// raised to 1, so row 0 exists for any caller.
CTKTabManager::CRowIndexer::ROW_ITEMS* CTKTabManager::CRowIndexer::SetRowCount(int nRowCount) {
  if (nRowCount < 1) nRowCount = 1;
  if (nRowCount != m_nRowCount) {
    Clear();
    m_pRowItems = new ROW_ITEMS[static_cast<size_t>(nRowCount)];
    m_nRowCount = nRowCount;
  }
  m_pRowItems[0].nFirstItem = 0;
  m_pRowItems[0].nLastItem = m_pManager->GetItemCount() - 1;
  return m_pRowItems;
}

void CTKTabManager::CRowIndexer::Clear() {
  delete[] m_pRowItems;
  m_pRowItems = nullptr;
  m_nRowCount = 0;
}

CTKTabManager::CTKTabManager() : m_pRowIndexer(nullptr) {
  // The order matters: a button's position in this array is the index that HitTestNavigateButton
  // hands out and that the tooltips use.
  m_arrNavigateButtons.Add(new CNavigateButtonArrowLeft(this, TKNavigateButtonFlags::Automatic));
  m_arrNavigateButtons.Add(new CNavigateButtonArrowRight(this, TKNavigateButtonFlags::Automatic));
  m_arrNavigateButtons.Add(new CNavigateButtonClose(this, TKNavigateButtonFlags::Never));
  // Created in the body because its constructor asks the manager for its item count, which needs
  // the item list to exist.
  m_pRowIndexer = new CRowIndexer(this);
}

CTKTabManager::~CTKTabManager() {
  // Items can outlive the manager through references held elsewhere, so their back pointer is
  // cleared. OnRemoved comes first and deletes their close buttons while the manager's fields are
  // still valid.
  for (const CTKRefPtr<CTKTabManagerItem>& pItem : m_arrItems) {
    pItem->OnRemoved();
    pItem->m_pTabManager = nullptr;
  }
  m_arrItems.clear();
  m_pSelected = m_pHighlighted = m_pPressed = nullptr;
  m_arrNavigateButtons.RemoveAll();
  delete m_pRowIndexer;
  MarkupReleaseContext(m_pMarkupContext);
}

CString CTKTabManager::GetItemCaption(const CTKTabManagerItem* pItem) const { return pItem->m_strCaption; }

HICON CTKTabManager::GetItemIcon(const CTKTabManagerItem*) const { return nullptr; }

COLORREF CTKTabManager::GetAutomaticColor(int n) {
  static const COLORREF colors[TK_TABCOLOR_AUTOMATIC_COUNT] = {
      RGB(138, 168, 228), RGB(255, 219, 117), RGB(189, 205, 159), RGB(240, 158, 159),
      RGB(186, 166, 225), RGB(154, 191, 180), RGB(247, 182, 131), RGB(216, 171, 192)};
  // The double remainder keeps the index in range for a negative n as well: -1 leaves a remainder
  // of -1, and adding the count turns it into the last colour.
  return colors[((n % TK_TABCOLOR_AUTOMATIC_COUNT) + TK_TABCOLOR_AUTOMATIC_COUNT) % TK_TABCOLOR_AUTOMATIC_COUNT];
}

// Values in the automatic range are palette slots, not real colours, and are translated at each
// read. Anything outside the range is returned as it is.
COLORREF CTKTabManager::GetItemColor(const CTKTabManagerItem* pItem) const {
  const COLORREF clr = pItem->m_clrItem;
  if (clr >= TK_TABCOLOR_AUTOMATIC && clr < TK_TABCOLOR_AUTOMATIC + TK_TABCOLOR_AUTOMATIC_COUNT)
    return GetAutomaticColor(static_cast<int>(clr - TK_TABCOLOR_AUTOMATIC));
  return clr;
}

CString CTKTabManager::GetItemTooltip(const CTKTabManagerItem* pItem) const { return pItem->m_strToolTip; }

void CTKTabManager::OnItemsChanged() {
  // Indexes are renumbered before the layout, since GetCurSel, Remove and the tooltips rely on
  // m_nIndex matching the list position.
  for (size_t i = 0; i < m_arrItems.size(); ++i) m_arrItems[i]->m_nIndex = static_cast<int>(i);
  Reposition();
}

// pItem may be null to clear the selection. The layout runs before EnsureVisible so that scrolling
// works from the item's new rectangle, not the one it had under the old selection.
void CTKTabManager::SetSelectedItem(CTKTabManagerItem* pItem) {
  if (pItem == m_pSelected) return;
  m_pSelected = pItem;
  Reposition();
  EnsureVisible(pItem);
}

// A null item is ignored, which lets PerformKeyDown pass on a search that found nothing.
void CTKTabManager::PerformItemClick(CTKTabManagerItem* pItem) {
  if (pItem && OnBeforeItemClick(pItem)) OnItemClick(pItem);
}

// Lengths travel in cx with cy left 0. Each pointer may be null when that value is not wanted.
void CTKTabManager::GetItemMetrics(CSize* pszFixed, CSize* pszMin, CSize* pszMax) const {
  if (pszFixed) *pszFixed = CSize(m_metrics.nFixedItemLength, 0);
  if (pszMin) *pszMin = CSize(m_metrics.nMinItemLength, 0);
  if (pszMax) *pszMax = CSize(m_metrics.nMaxItemLength, 0);
}

int CTKTabManager::GetItemsLength() const {
  // Rotated items each take one header height along the header whatever their own length: five
  // items at the default 22 make 110.
  if (m_metrics.layout == TKTabLayout::Rotated) return GetItemCount() * m_metrics.nHeaderHeight;
  int nLength = 0;
  for (const CTKRefPtr<CTKTabManagerItem>& pItem : m_arrItems) nLength += pItem->m_nLength;
  return nLength;
}

// Offsets run from 0 downwards, so forward subtracts. With a step of 20, going forward from 0
// gives -20, and going back from -10 gives 10, which SetScrollOffset cuts to 0.
void CTKTabManager::OnScroll(BOOL bForward) {
  SetScrollOffset(bForward ? m_nScrollOffset - m_nScrollStep : m_nScrollOffset + m_nScrollStep);
}

BOOL CTKTabManager::IsNavigateButtonAutoVisible(CTKTabManagerNavigateButton* pButton) {
  // Arrows count as visible here. Whether the items overflow is decided later, in the arrow's
  // RepositionAutomatic.
  if (pButton->GetID() != TKNavigateButtonId::Close) return TRUE;
  if (CTKTabManagerItem* pItem = pButton->GetItem()) return pItem == m_pSelected ? pItem->IsClosable() : FALSE;
  return m_pSelected ? m_pSelected->IsClosable() : FALSE;
}

BOOL CTKTabManager::IsNavigateButtonVisible(CTKTabManagerNavigateButton* pButton) {
  switch (pButton->GetFlags()) {
    case TKNavigateButtonFlags::Automatic:
      return IsNavigateButtonAutoVisible(pButton);
    case TKNavigateButtonFlags::Always:
      // A close button on a tab still needs a closable item even when set to Always. Header
      // buttons have no item and are shown.
      return pButton->GetItem() ? pButton->GetItem()->IsClosable() : TRUE;
    case TKNavigateButtonFlags::Never:
      break;
  }
  return FALSE;
}

void CTKTabManager::OnItemClick(CTKTabManagerItem* pItem) { SetSelectedItem(pItem); }
BOOL CTKTabManager::OnBeforeItemClick(CTKTabManagerItem*) { return TRUE; }
void CTKTabManager::OnSwapItems(CTKTabManagerItem*, CTKTabManagerItem*) {}
void CTKTabManager::OnItemMoved(CTKTabManagerItem*, int, int) {}
void CTKTabManager::OnNavigateButtonCommand(int) {}
void CTKTabManager::OnNavigateButtonClick(CTKTabManagerNavigateButton* pButton) {
  OnNavigateButtonCommand(static_cast<int>(pButton->GetID()));
}

// The list takes over pItem through Adopt, and a null pItem gets a plain item. An index out of
// range appends, so -1 adds at the end. The new item is not selected.
CTKTabManagerItem* CTKTabManager::AddItem(int nItem, CTKTabManagerItem* pItem) {
  if (!pItem) pItem = new CTKTabManagerItem();
  pItem->m_pTabManager = this;
  if (nItem < 0 || nItem > GetItemCount()) nItem = GetItemCount();
  m_arrItems.insert(m_arrItems.begin() + nItem, CTKRefPtr<CTKTabManagerItem>::Adopt(pItem));
  // Replaces any colour the item had before. The counter keeps rising and is not lowered by
  // deletions, so neighbours added in turn get successive palette slots until the palette starts
  // over.
  pItem->m_clrItem = TK_TABCOLOR_AUTOMATIC + static_cast<COLORREF>((*m_pnColorCounter) % TK_TABCOLOR_AUTOMATIC_COUNT);
  ++*m_pnColorCounter;
  // The mode in force now decides whether this item gets a close button.
  if (m_closeButtonMode != TKNavigateButtonFlags::Never)
    pItem->m_arrNavigateButtons.Add(new CNavigateButtonTabClose(this, pItem, m_closeButtonMode));
  OnItemsChanged();
  return pItem;
}

BOOL CTKTabManager::DeleteItem(int nItem) {
  if (nItem < 0 || nItem >= GetItemCount()) return FALSE;
  // The raw pointer stays usable through the steps below because the reference is moved into a
  // local before the list entry is erased.
  CTKTabManagerItem* pItem = m_arrItems[static_cast<size_t>(nItem)].Get();
  const BOOL bSelected = pItem == m_pSelected;
  if (pItem == m_pHighlighted) m_pHighlighted = nullptr;
  // A click loop may hold this item: it sees it gone and stops.
  if (pItem == m_pPressed) m_pPressed = nullptr;
  // Cleared before SetCurSel runs, so that SetSelectedItem neither compares with nor keeps a
  // pointer to the removed item.
  if (bSelected) m_pSelected = nullptr;
  CTKRefPtr<CTKTabManagerItem> removed = std::move(m_arrItems[static_cast<size_t>(nItem)]);
  m_arrItems.erase(m_arrItems.begin() + nItem);
  pItem->OnRemoved();
  pItem->m_pTabManager = nullptr;
  pItem->m_nIndex = -1;
  removed.Reset();
  // Selects the item that moved into the freed place, or the new last one: deleting index 3 of
  // four items selects index 2. SetCurSel picks by list position, and with no items left the
  // selection stays null.
  if (bSelected) SetCurSel(nItem);
  OnItemsChanged();
  return TRUE;
}

void CTKTabManager::DeleteAllItems() {
  std::vector<CTKRefPtr<CTKTabManagerItem>> items;
  // The list is emptied first, so whatever OnRemoved triggers meets a manager without items. The
  // layout then runs once for the whole batch.
  items.swap(m_arrItems);
  m_pSelected = m_pHighlighted = m_pPressed = nullptr;
  for (CTKRefPtr<CTKTabManagerItem>& pItem : items) {
    pItem->OnRemoved();
    pItem->m_pTabManager = nullptr;
    pItem->m_nIndex = -1;
    pItem.Reset();
  }
  OnItemsChanged();
}

CTKTabManagerItem* CTKTabManager::GetItem(int nIndex) const {
  return nIndex >= 0 && nIndex < GetItemCount() ? m_arrItems[static_cast<size_t>(nIndex)].Get() : nullptr;
}

// Compares addresses without touching pItem, so it can be asked about a pointer whose item may
// already be gone.
BOOL CTKTabManager::Contains(const CTKTabManagerItem* pItem) const {
  for (const CTKRefPtr<CTKTabManagerItem>& pHeld : m_arrItems)
    if (pHeld.Get() == pItem) return TRUE;
  return FALSE;
}

int CTKTabManager::GetCurSel() const { return m_pSelected ? m_pSelected->m_nIndex : -1; }

void CTKTabManager::SetCurSel(int nIndex) {
  if (GetItemCount() == 0) {
    SetSelectedItem(nullptr);
    return;
  }
  // Indexes are clamped, so -1 selects the first item and does not clear the selection.
  if (nIndex < 0) nIndex = 0;
  if (nIndex > GetItemCount() - 1) nIndex = GetItemCount() - 1;
  SetSelectedItem(m_arrItems[static_cast<size_t>(nIndex)].Get());
}

// Starts one step beyond nIndex and does not wrap round. Passing -1 or the item count as the start
// therefore includes the first or last item. nDirection must not be 0, or the loop would stay on a
// hidden or disabled item.
CTKTabManagerItem* CTKTabManager::FindNextFocusable(int nIndex, int nDirection) const {
  for (nIndex += nDirection; nIndex >= 0 && nIndex < GetItemCount(); nIndex += nDirection) {
    CTKTabManagerItem* pItem = m_arrItems[static_cast<size_t>(nIndex)].Get();
    if (pItem->IsVisible() && pItem->IsEnabled()) return pItem;
  }
  return nullptr;
}

CTKTabManagerItem* CTKTabManager::HitTest(CPoint pt) const {
  if (!m_rcControl.PtInRect(pt)) return nullptr;
  // Items scrolled partly out of the header keep their full rectangles, so points outside the
  // header are rejected first. An empty header rectangle switches this check off.
  if (!m_rcHeader.IsRectEmpty() && !m_rcHeader.PtInRect(pt)) return nullptr;
  for (const CTKRefPtr<CTKTabManagerItem>& pHeld : m_arrItems) {
    CTKTabManagerItem* pItem = pHeld.Get();
    if (pItem->m_rcItem.PtInRect(pt) && pItem->IsEnabled() && pItem->IsVisible()) return pItem;
  }
  return nullptr;
}

CTKTabManagerNavigateButton* CTKTabManager::HitTestNavigateButton(CPoint pt, BOOL bHeaderOnly, int* pnIndex) const {
  auto scan = [&](const CTKTabManagerNavigateButtons& buttons) -> CTKTabManagerNavigateButton* {
    for (INT_PTR i = 0; i < buttons.GetSize(); ++i) {
      CTKTabManagerNavigateButton* pButton = buttons[i];
      const CRect rc = pButton->GetRect();
      if (rc.IsRectEmpty() || !rc.PtInRect(pt)) continue;
      // A disabled button still covers its point: the scan ends with null instead of trying the
      // buttons after it. The caller's index is written just on a hit.
      if (!pButton->IsEnabled()) return nullptr;
      if (pnIndex) *pnIndex = static_cast<int>(i);
      return pButton;
    }
    return nullptr;
  };
  for (INT_PTR i = 0; i < m_arrNavigateButtons.GetSize(); ++i) {
    const CRect rc = m_arrNavigateButtons[i]->GetRect();
    // Header buttons take precedence: once one lies under the point, that array alone gives the
    // answer and no tab button is tried.
    if (!rc.IsRectEmpty() && rc.PtInRect(pt)) return scan(m_arrNavigateButtons);
  }
  if (bHeaderOnly) return nullptr;
  CTKTabManagerItem* pItem = HitTest(pt);
  return pItem ? scan(pItem->m_arrNavigateButtons) : nullptr;
}

CTKTabManagerNavigateButton* CTKTabManager::FindNavigateButton(TKNavigateButtonId id) const {
  for (INT_PTR i = 0; i < m_arrNavigateButtons.GetSize(); ++i)
    if (m_arrNavigateButtons[i]->GetID() == id) return m_arrNavigateButtons[i];
  return nullptr;
}

BOOL CTKTabManager::PerformKeyDown(HWND hWnd, UINT nChar) {
  const int nCount = GetItemCount();
  if (nCount == 0) return FALSE;
  // In a mirrored window the next tab lies to the left, so the two horizontal keys change places
  // before they are interpreted.
  if (hWnd && (::GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)) {
    if (nChar == VK_LEFT)
      nChar = VK_RIGHT;
    else if (nChar == VK_RIGHT)
      nChar = VK_LEFT;
  }
  const BOOL bHorizontal = IsHorizontalPosition();
  const int nSel = GetCurSel();
  CTKTabManagerItem* pItem = nullptr;
  switch (nChar) {
    case VK_END:
      pItem = FindNextFocusable(nCount, -1);
      break;
    case VK_HOME:
      pItem = FindNextFocusable(-1, +1);
      break;
    case VK_LEFT:
    case VK_UP:
      // Lets through the key that runs along the header. On a top header VK_LEFT gives 1 == 1 and
      // VK_UP gives 1 == 0, and on a left header it is the reverse. This needs bHorizontal to be
      // exactly 0 or 1.
      if (bHorizontal == (nChar == VK_LEFT) && nSel > 0) pItem = FindNextFocusable(nSel, -1);
      break;
    case VK_RIGHT:
    case VK_DOWN:
      if (bHorizontal == (nChar == VK_RIGHT) && nSel != -1 && nSel < nCount - 1) pItem = FindNextFocusable(nSel, +1);
      break;
    default:
      return FALSE;
  }
  // A navigation key counts as handled even when there is no further tab, so the result is TRUE
  // although nothing moves.
  PerformItemClick(pItem);
  return TRUE;
}

// Answers the index of the button or item under the point, or -1 for no tooltip. pTI may be null
// when just the hit is wanted. Buttons are tried first because they lie on top of their item.
INT_PTR CTKTabManager::PerformToolHitTest(HWND hWnd, CPoint pt, TOOLINFOW* pTI) {
  if (IsTrackingSuspended()) return -1;
  int nIndex = -1;
  if (CTKTabManagerNavigateButton* pButton = HitTestNavigateButton(pt, FALSE, &nIndex)) {
    const CString strTip = pButton->GetTooltip();
    if (strTip.IsEmpty()) return -1;
    if (pTI) CTKToolTipContext::InitToolInfo(pTI, hWnd, pButton->GetRect(), nIndex, strTip);
    return nIndex;
  }
  CTKTabManagerItem* pItem = HitTest(pt);
  if (!pItem) return -1;
  switch (m_metrics.toolTipMode) {
    case TKTabToolTipMode::Never:
      return -1;
    case TKTabToolTipMode::Truncated:
      // Compares the length given by the layout with the measured one: a tab cut from 90 to 60
      // gets a tooltip, one that kept its 90 does not.
      if (pItem->m_nLength >= pItem->m_nNaturalLength) return -1;
      break;
    case TKTabToolTipMode::Always:
      break;
  }
  const CString strTip = GetItemTooltip(pItem);
  if (strTip.IsEmpty()) return -1;
  if (pTI)
    CTKToolTipContext::InitToolInfoEx(pTI, hWnd, pItem->m_rcItem, pItem->m_nIndex, strTip, strTip,
                                      GetItemCaption(pItem), nullptr);
  return pItem->m_nIndex;
}

void CTKTabManager::RedrawItem(CTKTabManagerItem* pItem, BOOL bAnimate) {
  if (!pItem) return;
  CRect rc = pItem->m_rcItem;
  const TKTabMargin& reach = GetMetrics().itemDrawReach;
  // Negative margins turn the deflation into growth, so a reach of 3 at the end moves that edge
  // out by 3. DeflateTurned matches the sides to the header's position.
  CTKTabLayout::DeflateTurned(rc, TKTabMargin{-reach.left, -reach.top, -reach.right, -reach.bottom},
                              GetMetrics().position);
  RedrawControl(&rc, bAnimate);
}

void CTKTabManager::PerformMouseMove(HWND hWnd, CPoint pt) {
  BOOL bActive = TRUE;
  if (hWnd) {
    HWND hTop = ::GetAncestor(hWnd, GA_ROOT);
    // The window counts as active when it, or a popup it owns that was active last, is in the
    // foreground. Without an hWnd the check is skipped.
    bActive = hTop && ::GetLastActivePopup(hTop) == ::GetForegroundWindow();
  }
  if (!bActive || IsTrackingSuspended()) {
    if (m_pHighlighted) {
      CTKTabManagerItem* pOld = m_pHighlighted;
      // The pointer is cleared before the redraw so that the item is painted without its hot look.
      m_pHighlighted = nullptr;
      RedrawItem(pOld, FALSE);
    }
    return;
  }
  if (m_metrics.bHotTracking) {
    CTKTabManagerItem* pHot = HitTest(pt);
    if (pHot != m_pHighlighted) {
      CTKTabManagerItem* pOld = m_pHighlighted;
      m_pHighlighted = pHot;
      RedrawItem(pOld, TRUE);
      RedrawItem(pHot, FALSE);
      if (pHot && hWnd) {
        // A leave request is used up once it fires, so it is made again for each newly highlighted
        // item. Without it the highlight would stay when the mouse leaves the window.
        TRACKMOUSEEVENT tme = {sizeof(TRACKMOUSEEVENT), TME_LEAVE, hWnd, 0};
        ::TrackMouseEvent(&tme);
      }
    }
  }
  // Buttons are tracked even when the look has hot tracking of items switched off.
  CTKTabManagerNavigateButton* pButton = HitTestNavigateButton(pt, FALSE);
  if (pButton != m_pHighlightedNavigateButton) {
    if (m_pHighlightedNavigateButton) {
      const CRect rc = m_pHighlightedNavigateButton->GetRect();
      RedrawControl(&rc, FALSE);
    }
    m_pHighlightedNavigateButton = pButton;
    if (pButton) {
      const CRect rc = pButton->GetRect();
      RedrawControl(&rc, FALSE);
      if (hWnd) {
        TRACKMOUSEEVENT tme = {sizeof(TRACKMOUSEEVENT), TME_LEAVE, hWnd, 0};
        ::TrackMouseEvent(&tme);
      }
    }
  }
}

void CTKTabManager::EnsureVisible(CTKTabManagerItem* pItem) {
  if (pItem) CTKTabLayout::EnsureVisible(this, pItem);
}

// Positive offsets would open a gap before the first item, so they become 0. An unchanged offset
// returns early and saves a layout.
void CTKTabManager::SetScrollOffset(int nOffset) {
  if (nOffset > 0) nOffset = 0;
  if (nOffset == m_nScrollOffset) return;
  m_nScrollOffset = nOffset;
  Reposition();
}

void CTKTabManager::SetActive(BOOL bActive) {
  if (bActive == m_bActive) return;
  m_bActive = bActive;
  Reposition();
}

void CTKTabManager::SetItemMetrics(CSize szFixed, CSize szMin, CSize szMax) {
  m_metrics.nFixedItemLength = szFixed.cx;
  m_metrics.nMinItemLength = szMin.cx;
  m_metrics.nMaxItemLength = szMax.cx;
  Reposition();
}

BOOL CTKTabManager::IsHorizontalPosition() const {
  const TKTabPosition position = GetPosition();
  return position == TKTabPosition::Top || position == TKTabPosition::Bottom;
}

// No reference is added here, yet the destructor releases the context, so the manager takes over
// the caller's reference. Passing the context already held changes nothing, since releasing it
// first could destroy the object about to be kept.
void CTKTabManager::SetMarkupContext(CTKMarkupContext* pContext) {
  if (pContext == m_pMarkupContext) return;
  MarkupReleaseContext(m_pMarkupContext);
  m_pMarkupContext = pContext;
}
