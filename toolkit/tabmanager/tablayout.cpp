// The layout of a tab row: header, items, rows, scroll offset and the client
// area left for the owner.
#include "toolkit/tabmanager/tablayout.h"

#include <algorithm>
#include <vector>

#include "toolkit/tabmanager/tabmanager.h"

namespace {

BOOL IsHorizontal(TKTabPosition position) { return position == TKTabPosition::Top || position == TKTabPosition::Bottom; }

// The header height: the look's, raised to the owner's minimum.
int HeaderHeight(CTKTabManager* pManager) {
  // Starts at zero, so an owner that leaves it alone sets no minimum.
  CSize szMin(0, 0);
  pManager->GetItemMetrics(nullptr, &szMin, nullptr);
  return std::max(pManager->GetMetrics().nHeaderHeight, static_cast<int>(szMin.cy));
}

int LengthAlong(const CRect& rc, BOOL bHorizontal) { return bHorizontal ? rc.Width() : rc.Height(); }

}  // namespace

// Margins are written for a header at the top and turned to the real side, so that the top value
// always lies on the header's outer side. In left, top, right, bottom order, {1, 2, 3, 4} becomes
// {2, 1, 4, 3} for Left, {1, 4, 3, 2} for Bottom and {4, 1, 2, 3} for Right.
TKTabMargin CTKTabLayout::TurnMargin(const TKTabMargin& m, TKTabPosition position) {
  switch (position) {
    case TKTabPosition::Top:
      return m;
    case TKTabPosition::Left:
      return TKTabMargin{m.top, m.left, m.bottom, m.right};
    case TKTabPosition::Bottom:
      return TKTabMargin{m.left, m.bottom, m.right, m.top};
    case TKTabPosition::Right:
      return TKTabMargin{m.bottom, m.left, m.top, m.right};
  }
  return m;
}

void CTKTabLayout::DeflateTurned(CRect& rc, const TKTabMargin& margin, TKTabPosition position) {
  const TKTabMargin t = TurnMargin(margin, position);
  rc.left += t.left;
  rc.top += t.top;
  rc.right -= t.right;
  rc.bottom -= t.bottom;
}

// The button margins are added before the limits, so the limits hold for the whole item. A limit
// of 0 or less is ignored, and the maximum is applied last and beats a larger minimum: length 50
// with margins 5 and 5, minimum 80 and maximum 70 gives 70.
int CTKTabLayout::ClampItemLength(const TKTabMetrics& m, int nLength, int nMin, int nMax) {
  nLength += m.buttonMargin.left + m.buttonMargin.right;
  if (nMin > 0) nLength = std::max(nLength, nMin);
  if (nMax > 0) nLength = std::min(nLength, nMax);
  return nLength;
}

CRect CTKTabLayout::GetHeaderRect(const CRect& rc, CTKTabManager* pManager) {
  const TKTabMetrics& m = pManager->GetMetrics();
  int nThickness = 0;
  if (m.bShowTabs) {
    const int nRows = pManager->GetRowIndexer()->GetRowCount();
    // Spacing lies only between rows: 3 rows of 20 with a spacing of 2 need 64.
    int nPart = nRows * HeaderHeight(pManager) + (nRows - 1) * m.nRowSpacing;
    // Rotated items run their length across the header, so the longest one can set the thickness.
    // The item lengths must therefore be up to date before this is called.
    if (m.layout == TKTabLayout::Rotated)
      for (int i = 0; i < pManager->GetItemCount(); ++i) nPart = std::max(nPart, pManager->GetItem(i)->GetLength());
    nThickness = m.headerMargin.top + m.headerMargin.bottom + nPart;
  }
  CRect r = rc;
  // The outer edge stays in place and only the edge facing the client moves.
  switch (m.position) {
    case TKTabPosition::Top:
      r.bottom = r.top + nThickness;
      break;
    case TKTabPosition::Left:
      r.right = r.left + nThickness;
      break;
    case TKTabPosition::Bottom:
      r.top = r.bottom - nThickness;
      break;
    case TKTabPosition::Right:
      r.left = r.right - nThickness;
      break;
  }
  return r;
}

// Stores the header twice: m_rcHeader is what the navigate buttons leave for the items,
// m_rcHeaderBand the whole strip. Both depend on the row count and, for rotated items, on the
// lengths, so this has to run again when those change.
void CTKTabLayout::PlaceHeader(CTKTabManager* pManager, const CRect& rc) {
  pManager->m_rcHeader = GetHeaderRectWithButtons(rc, pManager);
  pManager->m_rcHeaderBand = GetHeaderRect(rc, pManager);
}

CRect CTKTabLayout::GetHeaderRectWithButtons(const CRect& rc, CTKTabManager* pManager) {
  const CRect r = GetHeaderRect(rc, pManager);
  CRect rShort = r;
  if (pManager->IsHorizontalPosition())
    rShort.right -= 1;
  else
    rShort.bottom -= 1;
  CRect rButtons = rShort;
  CTKTabManagerNavigateButtons& buttons = pManager->GetNavigateButtons();
  // Each button works on the rectangle the previous one left, and the last button goes first.
  for (INT_PTR i = buttons.GetSize() - 1; i >= 0; --i) buttons[i]->Reposition(rButtons);
  // The one-pixel shortening counts only if a button changed the rectangle; otherwise the full
  // header is returned.
  return rButtons == rShort ? r : rButtons;
}

// The entry point of a layout pass. The metrics are stored first because each later step reads
// them from the manager, and the header, rows and client area are reset so that nothing of the
// previous pass remains. The client area is cut last, since the header thickness depends on the
// row count and item lengths found in between.
void CTKTabLayout::RepositionTabControl(CTKTabManager* pManager, CDC* pDC, const RECT& rcControl,
                                        const TKTabMetrics& m, CTKTabItemMeasurer* pMeasurer) {
  pManager->SetMetrics(m);
  pManager->m_rcHeader.SetRectEmpty();
  pManager->m_rcHeaderBand.SetRectEmpty();
  pManager->m_rcControl = rcControl;
  pManager->m_rcClient = rcControl;
  pManager->m_pRowIndexer->SetRowCount(1);
  for (int i = 0; i < pManager->GetItemCount(); ++i) pManager->GetItem(i)->m_nRow = 0;
  RepositionTabControlEx(pManager, pDC, CRect(rcControl), pMeasurer);
  AdjustClientRect(pManager, pManager->m_rcClient);
}

void CTKTabLayout::AdjustClientRect(CTKTabManager* pManager, CRect& rcClient) {
  const TKTabMetrics& m = pManager->GetMetrics();
  // This and the control margin below must match what RepositionTabControlEx takes off, or the
  // client edge would no longer meet the header.
  if (m.bStaticFrame) DeflateTurned(rcClient, TKTabMargin{2, 1, 2, 2}, m.position);
  // Without items only the static frame is taken off; margins, header and client frame are left
  // out.
  if (pManager->GetItemCount() == 0) return;
  DeflateTurned(rcClient, m.controlMargin, m.position);
  if (m.bShowTabs) {
    const CRect rcHeader = GetHeaderRect(rcClient, pManager);
    switch (m.position) {
      case TKTabPosition::Top:
        // The client overlaps the header by one pixel: a header bottom of 30 gives a client top of
        // 29, which is the header's last pixel row.
        rcClient.top = rcHeader.bottom - 1;
        break;
      case TKTabPosition::Left:
        rcClient.left = rcHeader.right - 1;
        break;
      case TKTabPosition::Bottom:
        rcClient.bottom = rcHeader.top + 1;
        break;
      case TKTabPosition::Right:
        rcClient.right = rcHeader.left + 1;
        break;
    }
  }
  TKTabMargin client = m.clientMargin;
  // The margin is enlarged before it is turned. For a Left header the right value ends up at the
  // bottom and the bottom value on the right. For Bottom and Right headers the bottom value would
  // land beside the header, so it is left alone there.
  if (m.bEnlargeClientMargin && m.clientFrame == TKTabClientFrame::Border) {
    client.right += 2;
    if (m.position == TKTabPosition::Top || m.position == TKTabPosition::Left) client.bottom += 2;
  }
  DeflateTurned(rcClient, client, m.position);
  switch (m.clientFrame) {
    case TKTabClientFrame::Border:
      rcClient.DeflateRect(2, 2);
      break;
    case TKTabClientFrame::SingleLine:
      // After turning, these 2 pixels come off the side that borders the header.
      DeflateTurned(rcClient, TKTabMargin{0, 2, 0, 0}, m.position);
      break;
    case TKTabClientFrame::None:
      break;
  }
}

// Works in a fixed order: measure the items, shrink them if they must fit, place the header,
// correct the scroll offset, then hand out the rectangles. Multi-row layout branches off before
// the measuring because it does its own.
void CTKTabLayout::RepositionTabControlEx(CTKTabManager* pManager, CDC* pDC, CRect rc,
                                          CTKTabItemMeasurer* pMeasurer) {
  const TKTabMetrics& m = pManager->GetMetrics();
  const int nCount = pManager->GetItemCount();
  if (m.bStaticFrame) DeflateTurned(rc, TKTabMargin{2, 1, 2, 2}, m.position);
  DeflateTurned(rc, m.controlMargin, m.position);

  // Items and buttons get empty rectangles, so no position from an earlier layout stays behind.
  if (!m.bShowTabs) {
    pManager->m_rcHeader.SetRectEmpty();
    for (int i = 0; i < nCount; ++i) pManager->GetItem(i)->SetRect(CRect());
    CTKTabManagerNavigateButtons& buttons = pManager->GetNavigateButtons();
    for (INT_PTR i = 0; i < buttons.GetSize(); ++i) buttons[i]->SetRect(CRect());
    return;
  }
  if (m.layout == TKTabLayout::MultiRow) {
    RepositionTabControlMultiRow(pManager, pDC, rc, pMeasurer);
    return;
  }
  for (int i = 0; i < nCount; ++i) {
    CTKTabManagerItem* pItem = pManager->GetItem(i);
    // An invisible item counts as 0 and gets no extra length either. The natural length is stored
    // without the extra.
    pItem->m_nNaturalLength = pItem->IsVisible() && pMeasurer ? pMeasurer->GetItemLength(pDC, pItem) : 0;
    pItem->m_nLength = pItem->m_nNaturalLength + (pItem->IsVisible() ? m.nExtraItemLength : 0);
  }
  // The header is still placed, which also positions the navigate buttons.
  if (nCount == 0) {
    PlaceHeader(pManager, rc);
    return;
  }
  const TKTabMargin& hm = m.headerMargin;
  const int h = HeaderHeight(pManager);
  const BOOL bHorizontal = IsHorizontal(m.position);
  int n0 = 0;  // where the row (or column) of items starts across the header
  switch (m.position) {
    case TKTabPosition::Top:
      n0 = rc.top + hm.top;
      break;
    case TKTabPosition::Bottom:
      // The top margin counts from the outer edge, here the bottom: with rc.bottom 100, a margin
      // of 3 and a height of 20, the items start at 77.
      n0 = rc.bottom - hm.top - h;
      break;
    case TKTabPosition::Left:
      n0 = rc.left + hm.top;
      break;
    case TKTabPosition::Right:
      n0 = rc.right - hm.top - h;
      break;
  }
  // The buttons adjust the available length here because the header they shorten is placed only
  // after the items have been fitted.
  if (m.layout == TKTabLayout::SizeToFit) {
    int nAvailable = LengthAlong(rc, bHorizontal) - hm.left - hm.right;
    CTKTabManagerNavigateButtons& buttons = pManager->GetNavigateButtons();
    for (INT_PTR i = buttons.GetSize() - 1; i >= 0; --i) buttons[i]->AdjustHeaderLength(nAvailable);
    SizeToFit(pManager, nAvailable);
  }
  PlaceHeader(pManager, rc);

  // A negative offset means the row is scrolled. If the items would end before the header does,
  // the offset is pulled back until the last one meets the end: total 300, available 200 and
  // offset -150 gives -100. When everything fits, the offset becomes 0.
  if (pManager->m_nScrollOffset < 0) {
    const int nTotal = pManager->GetItemsLength();
    const int nAvail = LengthAlong(pManager->m_rcHeader, bHorizontal) - hm.left - hm.right;
    if (nTotal + pManager->m_nScrollOffset < nAvail) {
      pManager->m_nScrollOffset = nAvail - nTotal < 1 ? nAvail - nTotal : 0;
      // Placed once more so that the buttons are positioned with the corrected offset in force.
      PlaceHeader(pManager, rc);
    }
  }

  const CRect& H = pManager->m_rcHeader;
  int p = (bHorizontal ? H.left : H.top) + pManager->m_nScrollOffset + hm.left;
  for (int i = 0; i < nCount; ++i) {
    CTKTabManagerItem* pItem = pManager->GetItem(i);
    const int len = pItem->m_nLength;
    // Rotated items advance by the header height while their length runs across the header,
    // aligned to the side that faces the client.
    if (m.layout == TKTabLayout::Rotated) {
      // The step here is the fixed height, not the item's length, so an invisible item has to be
      // skipped or it would leave a gap.
      if (!pItem->IsVisible()) {
        pItem->SetRect(CRect());
        continue;
      }
      switch (m.position) {
        case TKTabPosition::Top:
          pItem->SetRect(CRect(p, H.bottom - hm.bottom - len, p + h, H.bottom - hm.bottom));
          break;
        case TKTabPosition::Bottom:
          pItem->SetRect(CRect(p, H.top + hm.bottom, p + h, H.top + hm.bottom + len));
          break;
        case TKTabPosition::Left:
          pItem->SetRect(CRect(H.right - hm.bottom - len, p, H.right - hm.bottom, p + h));
          break;
        case TKTabPosition::Right:
          pItem->SetRect(CRect(H.left + hm.bottom, p, H.left + hm.bottom + len, p + h));
          break;
      }
      p += h;
      continue;
    }
    // An invisible item was measured as 0, so it gets an empty rectangle and does not move the
    // next one.
    pItem->SetRect(bHorizontal ? CRect(p, n0, p + len, n0 + h) : CRect(n0, p, n0 + h, p + len));
    p += len;
  }
}

// Shortens the longest items and leaves the short ones alone. In ascending order, an item keeps
// its length while an equal share of the remaining room is larger. With lengths 20, 50 and 90 and
// 120 available, 3 * 20 is below 120, so 20 stays and 100 remains; 2 * 50 reaches 100, so the
// other two get 50 each.
void CTKTabLayout::SizeToFit(CTKTabManager* pManager, int nAvailable) {
  const int nCount = pManager->GetItemCount();
  const int nTotal = pManager->GetItemsLength();
  // Items that already fit are not stretched.
  if (nCount == 0 || nAvailable >= nTotal) return;
  if (nCount == 1) {
    pManager->GetItem(0)->m_nLength = nAvailable;
    return;
  }
  std::vector<CTKTabManagerItem*> items;
  items.reserve(static_cast<size_t>(nCount));
  for (int i = 0; i < nCount; ++i) items.push_back(pManager->GetItem(i));
  // The sort works on a separate list of pointers, so the tab order is untouched; being stable, it
  // treats equal lengths in tab order.
  std::stable_sort(items.begin(), items.end(),
                   [](const CTKTabManagerItem* a, const CTKTabManagerItem* b) { return a->m_nLength < b->m_nLength; });
  for (size_t i = 0; i < items.size(); ++i) {
    int d = static_cast<int>(items.size() - i);
    if (d * items[i]->m_nLength >= nAvailable) {
      for (size_t j = i; j < items.size(); ++j, --d) {
        // Dividing what is left by the items left uses up the rounding remainder: 101 over two
        // items gives 50 and 51.
        const int nShare = nAvailable / d;
        items[j]->m_nLength = nShare;
        nAvailable -= nShare;
      }
      return;
    }
    nAvailable -= items[i]->m_nLength;
  }
}

void CTKTabLayout::RepositionTabControlMultiRow(CTKTabManager* pManager, CDC* pDC, CRect rc,
                                                CTKTabItemMeasurer* pMeasurer) {
  const TKTabMetrics& m = pManager->GetMetrics();
  // This first placement only serves to find the length the buttons leave free. The number of rows
  // is not known before FillRows, so the header is placed again at the end with its real
  // thickness.
  PlaceHeader(pManager, rc);
  // Items wrap into rows instead of scrolling, so an offset from another layout is dropped.
  pManager->m_nScrollOffset = 0;
  const int nCount = pManager->GetItemCount();
  if (nCount == 0) return;
  const TKTabMargin& hm = m.headerMargin;
  const int h = HeaderHeight(pManager);
  const int s = m.nRowSpacing;
  const BOOL bHorizontal = IsHorizontal(m.position);
  const int nAvail = LengthAlong(pManager->m_rcHeader, bHorizontal) - hm.left - hm.right;
  const int n = FillRows(pManager, pDC, nAvail, pMeasurer);

  int nOrigin = 0;
  int nStep = h + s;
  switch (m.position) {
    case TKTabPosition::Top:
      // Row 0 lies next to the client and later rows step toward the outer edge. With 3 rows of
      // 20, a spacing of 2 and no margin, the rows start at 44, 22 and 0 from rc.top. The other
      // positions follow the same rule.
      nOrigin = rc.top + (n - 1) * (h + s) + hm.top;
      nStep = -(h + s);
      break;
    case TKTabPosition::Bottom:
      nOrigin = rc.bottom - (n - 1) * s - n * h - hm.top;
      break;
    case TKTabPosition::Left:
      nOrigin = rc.left + (n - 1) * (h + s) + hm.top;
      nStep = -(h + s);
      break;
    case TKTabPosition::Right:
      nOrigin = rc.right - (n - 1) * s - n * h - hm.top;
      break;
  }
  const BOOL bJustify = n >= 2 && m.bMultiRowJustify;
  const CTKTabManager::CRowIndexer::ROW_ITEMS* rows = pManager->GetRowIndexer()->GetRowItems();
  for (int r = 0; r < n; ++r) {
    // FillRows may have swapped two ranges, so row 0 can hold later items than row 1.
    const int nFirst = rows[r].nFirstItem, nLast = rows[r].nLastItem;
    int w = 0;
    for (int i = nFirst; i <= nLast; ++i) w += pManager->GetItem(i)->m_nLength;
    int nLeft = nAvail;
    int p = (bHorizontal ? rc.left : rc.top) + hm.left;
    for (int i = nFirst; i <= nLast; ++i) {
      CTKTabManagerItem* pItem = pManager->GetItem(i);
      const int nOld = pItem->m_nLength;
      if (bJustify) {
        // Shares the free room among the items still to come, with nLeft as the room and w as the
        // lengths not yet placed. Items of 30 and 40 in 100 become 30 + 30 / 2 = 45 and 40 + 15 =
        // 55, so the last item takes up the rounding and the row ends flush.
        pItem->m_nLength = nOld + (nLeft - w) / (nLast - i + 1);
        nLeft -= pItem->m_nLength;
        w -= nOld;
      }
      const int len = pItem->m_nLength;
      pItem->SetRect(bHorizontal ? CRect(p, nOrigin, p + len, nOrigin + h) : CRect(nOrigin, p, nOrigin + h, p + len));
      pItem->m_nRow = r;
      p += len;
    }
    nOrigin += nStep;
  }
  PlaceHeader(pManager, rc);
}

namespace {

// The rows as the greedy fill makes them: a row breaks where the next item
// would overflow it.
void GreedyRows(CTKTabManager* pManager, int nAvailable) {
  CTKTabManager::CRowIndexer::ROW_ITEMS* rows = pManager->GetRowIndexer()->GetRowItems();
  const int nRows = pManager->GetRowIndexer()->GetRowCount();
  int r = 0, c = 0;
  rows[0].nFirstItem = 0;
  for (int i = 0; i < pManager->GetItemCount(); ++i) {
    const int len = pManager->GetItem(i)->GetNaturalLength();
    // The test on c lets an item longer than the header have a row to itself, and the test on r
    // keeps the index inside the row array.
    if (c + len > nAvailable && c != 0 && r + 1 < nRows) {
      rows[r].nLastItem = i - 1;
      ++r;
      rows[r].nFirstItem = i;
      c = 0;
    }
    c += len;
  }
  rows[r].nLastItem = pManager->GetItemCount() - 1;
  // Rows that received no item are reset, so no range from the abandoned search remains in them.
  for (++r; r < nRows; ++r) rows[r] = CTKTabManager::CRowIndexer::ROW_ITEMS{};
}

// Rows and start items that were tried and cannot hold the rest: the search
// never tries them twice, so it stays within rows x items steps.
struct DistributeState {
  // One flag for each pair of row and first item, at row * (item count + 1) + first item.
  std::vector<char> failed;
  int nCount = 0;
};
// Hands the table to the recursive calls without a parameter; being thread-local, it keeps layouts
// on different threads apart.
thread_local DistributeState* g_pDistribute = nullptr;

}  // namespace

// Measures the items and counts rows with a greedy fill, then lets DistributeRows choose the
// breaks within that count. Afterwards the selected item's row may be swapped to the front. The
// result is the number of rows, at least 1.
int CTKTabLayout::FillRows(CTKTabManager* pManager, CDC* pDC, int nAvailable, CTKTabItemMeasurer* pMeasurer) {
  const int nCount = pManager->GetItemCount();
  int nRows = 1, c = 0, nSum = 0;
  for (int i = 0; i < nCount; ++i) {
    CTKTabManagerItem* pItem = pManager->GetItem(i);
    const int len = pItem->IsVisible() && pMeasurer ? pMeasurer->GetItemLength(pDC, pItem) : 0;
    pItem->m_nNaturalLength = pItem->m_nLength = len;
    // The test on c stops an overlong item from opening a new row while the current one is still
    // empty.
    if (c + len > nAvailable && c != 0) {
      ++nRows;
      c = 0;
    }
    c += len;
    nSum += len;
  }
  CTKTabManager::CRowIndexer* pIndexer = pManager->GetRowIndexer();
  CTKTabManager::CRowIndexer::ROW_ITEMS* rows = pIndexer->SetRowCount(nRows);
  if (nRows == 1) return 1;
  for (int r = 1; r < nRows; ++r) rows[r] = CTKTabManager::CRowIndexer::ROW_ITEMS{};
  rows[0].nFirstItem = rows[0].nLastItem = 0;

  DistributeState state;
  state.nCount = nCount;
  state.failed.assign(static_cast<size_t>(nRows) * static_cast<size_t>(nCount + 1), 0);
  // The previous pointer is restored after the search, because the table lives on this call's
  // stack.
  DistributeState* pOuter = g_pDistribute;
  g_pDistribute = &state;
  const BOOL bDone = DistributeRows(pManager, nAvailable, 0, nSum);
  g_pDistribute = pOuter;
  // The greedy fill always fits in the rows it counted.
  if (!bDone) GreedyRows(pManager, nAvailable);

  const TKTabMetrics& m = pManager->GetMetrics();
  CTKTabManagerItem* pSelected = pManager->GetSelectedItem();
  // Row 0 is the one beside the client, so the swap brings the selected tab next to its page. With
  // bMultiRowFixedSelection the rows stay in item order.
  if (!m.bMultiRowFixedSelection && pSelected) {
    const int nSel = pSelected->GetIndex();
    for (int r = 0; r < nRows; ++r) {
      if (nSel >= rows[r].nFirstItem && nSel <= rows[r].nLastItem) {
        rows[0].Swap(rows[r]);
        break;
      }
    }
  }
  // Written again because the search also numbered items in attempts it gave up, and the swap
  // moved whole ranges.
  for (int r = 0; r < nRows; ++r)
    for (int i = rows[r].nFirstItem; i <= rows[r].nLastItem; ++i) pManager->GetItem(i)->m_nRow = r;
  return nRows;
}

// Fills row nDepth from the first item its caller stored there, then recurses for the rows below.
// If they cannot hold the rest, this row takes one more item and tries again. nRest is the total
// length of the items from that first one on. On TRUE the ranges of this row and those below are
// complete.
BOOL CTKTabLayout::DistributeRows(CTKTabManager* pManager, int nAvailable, int nDepth, int nRest) {
  CTKTabManager::CRowIndexer* pIndexer = pManager->GetRowIndexer();
  CTKTabManager::CRowIndexer::ROW_ITEMS* rows = pIndexer->GetRowItems();
  const int nRows = pIndexer->GetRowCount();
  const TKTabMetrics& m = pManager->GetMetrics();
  const int nFirst = rows[nDepth].nFirstItem;
  DistributeState* pState = g_pDistribute;
  const size_t nKey = static_cast<size_t>(nDepth) * static_cast<size_t>(pManager->GetItemCount() + 1) +
                      static_cast<size_t>(nFirst);
  // The item count is compared as well, so a table made for a different number of items is not
  // consulted.
  if (pState && pState->nCount == pManager->GetItemCount() && nKey < pState->failed.size() && pState->failed[nKey])
    return FALSE;
  auto fail = [&] {
    if (pState && nKey < pState->failed.size()) pState->failed[nKey] = 1;
    return FALSE;
  };

  int nTarget = nAvailable;
  // Justified rows aim at an even share, so a rest of 300 over 3 rows targets 100 although 140 may
  // be available.
  if (m.bMultiRowJustify) nTarget = std::min(nRest / (nRows - nDepth), nAvailable);
  rows[nDepth].nLastItem = nFirst - 1;
  int e = 0;
  for (int i = nFirst; i < pManager->GetItemCount(); ++i) {
    CTKTabManagerItem* pItem = pManager->GetItem(i);
    // The measured length: justifying a row changes the other.
    const int len = pItem->m_nNaturalLength;
    const int f = e + len;
    if (f > nTarget && e != 0 && len > 0) {
      // No row is left to pass the item to, so this start cannot work and is recorded as failed.
      if (nDepth == nRows - 1) return fail();
      rows[nDepth + 1].nFirstItem = rows[nDepth + 1].nLastItem = i;
      if (DistributeRows(pManager, nAvailable, nDepth + 1, nRest - e)) return TRUE;
      // The target may be exceeded but not the available length. With target 100, available 140,
      // 90 used and an item of 30, the row grows to 120 after the rows below have failed.
      if (f > nAvailable) return fail();
    }
    rows[nDepth].nLastItem = i;
    pItem->m_nRow = nDepth;
    e = f;
  }
  // Rows below this one stay empty.
  for (int r = nDepth + 1; r < nRows; ++r) rows[r] = CTKTabManager::CRowIndexer::ROW_ITEMS{};
  return TRUE;
}

// Scrolls just far enough to show the item and relies on the rectangles of the last layout. Hidden
// tabs and invisible items have empty rectangles and are skipped, and so is SizeToFit, which
// shrinks its items to the header.
void CTKTabLayout::EnsureVisible(CTKTabManager* pManager, CTKTabManagerItem* pItem) {
  const CRect H = pManager->GetHeaderRect();
  const CRect R = pItem->GetRect();
  if (H.IsRectEmpty() || R.IsRectEmpty() || pManager->GetLayout() == TKTabLayout::SizeToFit) return;
  const int mL = pManager->GetMetrics().headerMargin.left;
  const int nOffset = pManager->GetScrollOffset();
  if (pManager->IsHorizontalPosition()) {
    // The start is tested first, so an item sticking out at both ends shows its beginning. With
    // H.left 0, R.left -30, a margin of 2 and an offset of -50, the new offset is -18 and the item
    // starts at 2.
    if (R.left < H.left)
      pManager->SetScrollOffset(nOffset + (H.left - R.left) + mL);
    else if (H.right < R.right)
      pManager->SetScrollOffset(nOffset + H.right - R.right - 2);
  } else {
    if (R.top < H.top)
      pManager->SetScrollOffset(nOffset + (H.top - R.top) + mL);
    else if (H.bottom < R.bottom)
      pManager->SetScrollOffset(nOffset + H.bottom - R.bottom - 2);
  }
}
