/*
 * Keeps the tool bars docked along one side of a frame and lays them out in rows. A single list
 * holds all rows, with one null before each row and one after the last; docking, removal and
 * restoring all preserve that form. The frame's WM_SIZEPARENT drives the layout: CalcFixedLayout
 * splits the list into rows, LayoutRowWrapped breaks a row into lines that fit, and AdjustRow
 * places, shrinks and commits one line. Row arithmetic runs along x for every side, and vertical
 * rectangles are transposed at the end. Changes to the list finish by asking for a new frame
 * layout, which moves the windows.
 */
#include "toolkit/commandbars/dockbar.h"

#include <algorithm>
#include <climits>
#include <set>
#include <utility>
#include <vector>

#include "platform/framework/afxframe.h"
#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/dockcontext.h"
#include "toolkit/commandbars/toolbar.h"

namespace {

// A dock bar whose style has both asks its bars for their preferred width.
constexpr DWORD kTKDockSizeMRUWidth = 0x0004 | 0x0001;
// A row separator in the list.
CTKToolBar* const kNoBar = nullptr;
// The length a stretching dock bar starts from before the frame cuts it.
constexpr int kStretchedLength = 32767;

// Each dock bar's constructor calls this, so a class that is already registered counts as success.
// The class has no background brush, as OnPaint fills the whole window.
BOOL RegisterDockBarClass() {
  WNDCLASS wc{};
  HINSTANCE hInstance = AfxGetInstanceHandle();
  if (::GetClassInfo(hInstance, CTKDockBar::kWindowClass, &wc)) return TRUE;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = hInstance;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = CTKDockBar::kWindowClass;
  return AfxRegisterClass(&wc);
}

const char16_t* WindowTextOf(TKBarPosition position) {
  switch (position) {
    case TKBarPosition::Top:
      return u"tkBarTop";
    case TKBarPosition::Bottom:
      return u"tkBarBottom";
    case TKBarPosition::Left:
      return u"tkBarLeft";
    default:
      return u"tkBarRight";
  }
}

// The row algorithm runs along x; a vertical dock bar's rectangles are
// turned over before and after.
CRect Transposed(const CRect& rc) { return CRect(rc.top, rc.left, rc.bottom, rc.right); }

int AlongOf(CSize sz, BOOL bHorizontal) { return static_cast<int>(bHorizontal ? sz.cx : sz.cy); }
int AcrossOf(CSize sz, BOOL bHorizontal) { return static_cast<int>(bHorizontal ? sz.cy : sz.cx); }

// The bar's window rectangle in the coordinates of the window given.
CRect WindowRectIn(const CWnd* pBar, HWND hwndIn) {
  CRect rc;
  ::GetWindowRect(pBar->GetSafeHwnd(), &rc);
  ::MapWindowPoints(nullptr, hwndIn, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

// A hidden or windowless bar keeps its entry in the list but takes no room, so it comes back in
// the same row.
BOOL TakesPartInLayout(const CTKToolBar* pBar) { return pBar && pBar->IsVisible() && pBar->GetSafeHwnd(); }

}  // namespace

IMPLEMENT_DYNCREATE(CTKDockBar, CWnd)

BEGIN_MESSAGE_MAP(CTKDockBar, CWnd)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_WM_PAINT()
ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
ON_WM_ERASEBKGND()
ON_WM_RBUTTONDOWN()
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

CTKDockBar::CTKDockBar() {
  RegisterDockBarClass();
  // Every row is preceded by a null, the first one too.
  m_arrBars.Add(nullptr);
}

CTKDockBar::~CTKDockBar() {
  // Bars that still name this dock bar forget it, or their pointer would outlive it. A bar that
  // has moved on to another dock bar is left alone.
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
    if (m_arrBars[i] && m_arrBars[i]->GetDockBar() == this) m_arrBars[i]->SetDockBar(nullptr);
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CTKDockBar::Create(CWnd* pParent, DWORD dwStyle, UINT nID) {
  // The style word carries two sets of bits: the dock bits stay here and the rest goes to the
  // window. They are stored first because GetPosition reads them for the window text below.
  m_dwStyle = dwStyle & kTKDockStyleMask;
  const DWORD dwWindowStyle = (dwStyle & ~kTKDockStyleMask) | WS_CLIPSIBLINGS;
  return CreateEx(0, kWindowClass, WindowTextOf(GetPosition()), dwWindowStyle, 0, 0, 0, 0,
                  pParent ? pParent->GetSafeHwnd() : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)));
}

TKBarPosition CTKDockBar::GetPosition() const {
  // An alignment bit or the border bit of the opposite edge names the side, since the border lies
  // towards the frame's middle. The first match counts, and a style with none of these bits means
  // the right side.
  if (m_dwStyle & (kTKDockAlignTop | kTKDockBorderBottom)) return TKBarPosition::Top;
  if (m_dwStyle & (kTKDockAlignBottom | kTKDockBorderTop)) return TKBarPosition::Bottom;
  if (m_dwStyle & (kTKDockAlignLeft | kTKDockBorderRight)) return TKBarPosition::Left;
  return TKBarPosition::Right;
}

CTKBarPaintManager* CTKDockBar::GetLook() const {
  return m_pCommandBars ? m_pCommandBars->GetPaintManager() : CTKBarPaintManager::GetCurrent();
}

CTKToolBar* CTKDockBar::GetRibbonMenuBar() const {
  CTKToolBar* pMenuBar = m_pCommandBars ? m_pCommandBars->GetMenuBar() : nullptr;
  return pMenuBar && pMenuBar->IsRibbonBar() && pMenuBar->GetDockBar() == this ? pMenuBar : nullptr;
}

// ---- the list ----

void CTKDockBar::DockCommandBar(CTKToolBar* pBar, const CRect* prcScreen) {
  if (!pBar) return;
  // A bar already listed here has nothing to do without a rectangle, or when its window already
  // stands at the one given.
  const int nOld = FindBar(pBar);
  if (nOld != -1) {
    if (!prcScreen) return;
    CRect rcWindow;
    if (pBar->GetSafeHwnd()) ::GetWindowRect(pBar->GetSafeHwnd(), &rcWindow);
    if (rcWindow == *prcScreen) return;
  }

  CTKDockContext* pContext = pBar->GetDockContext();
  int nIndex;
  if (prcScreen) {
    CRect rc = *prcScreen;
    if (GetSafeHwnd()) ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    // The new entry goes in before the old one is removed, so the bar may be listed twice for a
    // moment. The rows are then searched as the user sees them, with the moved bar's window still
    // counted in its old row.
    nIndex = InsertCommandBar(pBar, rc, rc.CenterPoint());
    if (pContext) pContext->m_rectMRUDockPos = rc;
  } else {
    nIndex = AppendRow(pBar);
    if (pContext) pContext->m_rectMRUDockPos.SetRectEmpty();
  }

  if (pBar->GetSafeHwnd() && GetSafeHwnd() && ::GetParent(pBar->GetSafeHwnd()) != m_hWnd)
    ::SetParent(pBar->GetSafeHwnd(), m_hWnd);
  CTKDockBar* pOld = pBar->GetDockBar();
  // Passing the new index makes the search skip the entry just added, so the old one goes. A bar
  // coming from another dock bar is removed there instead.
  if (FindBar(pBar, nIndex) != -1) RemoveCommandBar(pBar, nIndex);
  else if (pOld && pOld != this) pOld->RemoveCommandBar(pBar);

  // Removal from the old dock bar clears this pointer, so it is set afterwards.
  pBar->SetDockBar(this);
  IsolateStretchedBars(pBar);
  if (m_pCommandBars) m_pCommandBars->RecalcFrameLayout(TRUE);
}

// Finds the row whose far edge is the first one past the centre and puts the bar at its front. The
// place along the row comes later, from the remembered rectangle. With rows ending at 26 and 52, a
// centre of 40 joins the second row, 26 gets a new row between them, -5 a new row before the
// first, and 60 a new row at the end.
int CTKDockBar::InsertCommandBar(CTKToolBar* pBar, const CRect& /*rcClient*/, CPoint ptCenter) {
  const BOOL bHorizontal = IsHorizontal();
  const int nCenter = bHorizontal ? ptCenter.y : ptCenter.x;
  // The ribbon keeps its row to itself.
  const BOOL bSkipFirstRow = GetRibbonMenuBar() && !pBar->IsRibbonBar();

  int nPrevFar = INT_MIN;
  BOOL bFirstRow = TRUE;
  const int nCount = GetDockedCount();
  for (int nNull = 0; nNull < nCount;) {
    int nEnd = nNull + 1;
    while (nEnd < nCount && m_arrBars[nEnd]) ++nEnd;
    if (nEnd == nNull + 1) break;  // the closing null: no more rows
    int nFar = INT_MIN;
    for (int i = nNull + 1; i < nEnd; ++i) {
      if (!TakesPartInLayout(m_arrBars[i])) continue;
      const CRect rc = WindowRectIn(m_arrBars[i], m_hWnd);
      nFar = std::max(nFar, static_cast<int>(bHorizontal ? rc.bottom : rc.right));
    }
    // A row without a visible bar has no far edge. It is passed over and doesn't count as the
    // first row.
    if (nFar != INT_MIN) {
      const BOOL bSkip = bFirstRow && bSkipFirstRow;
      bFirstRow = FALSE;
      if (!bSkip && nFar > nCenter) {
        // Before the first row, or exactly on a row's far edge: a row of
        // its own there.
        if (nCenter < 0 || nCenter == nPrevFar) m_arrBars.InsertAt(nNull + 1, kNoBar);
        // After a separator was inserted at the same index, the bar lands before it and so stands
        // in a row of its own.
        m_arrBars.InsertAt(nNull + 1, pBar);
        return nNull + 1;
      }
      nPrevFar = nFar;
    }
    nNull = nEnd;
  }
  return AppendRow(pBar);
}

// Adds the bar between two nulls, reusing the closing null when the list has one, and returns the
// bar's index.
int CTKDockBar::AppendRow(CTKToolBar* pBar) {
  if (m_arrBars.GetSize() == 0 || m_arrBars[m_arrBars.GetSize() - 1]) m_arrBars.Add(kNoBar);
  const int nIndex = static_cast<int>(m_arrBars.Add(pBar));
  m_arrBars.Add(kNoBar);
  return nIndex;
}

// Gives each stretched bar a row of its own by adding the nulls that are missing around it. With S
// stretched, null, A, S, B, null becomes null, A, null, S, null, B, null.
void CTKDockBar::IsolateStretchedBars(CTKToolBar* /*pBar*/) {
  for (INT_PTR i = 1; i < m_arrBars.GetSize(); ++i) {
    CTKToolBar* pEntry = m_arrBars[i];
    if (!pEntry || !(pEntry->GetFlags() & kTKBarFlagStretched)) continue;
    // The insertion pushes the bar up by one, and the increment keeps i on it for the test below.
    if (m_arrBars[i - 1]) m_arrBars.InsertAt(i++, kNoBar);
    if (i + 1 >= m_arrBars.GetSize() || m_arrBars[i + 1]) m_arrBars.InsertAt(i + 1, kNoBar);
  }
}

BOOL CTKDockBar::RemoveCommandBar(CTKToolBar* pBar, int nSkip) {
  const int nIndex = FindBar(pBar, nSkip);
  // Index 0 holds the leading null, so a bar is found at 1 or later and nIndex - 1 is valid below.
  if (nIndex < 1) return FALSE;
  // After the removal nIndex names the entry that followed the bar. Taking A out of null, A, null,
  // B, null leaves two nulls at the front, and one of them goes next.
  m_arrBars.RemoveAt(nIndex);
  // A row left empty loses its null.
  if (nIndex < m_arrBars.GetSize() && !m_arrBars[nIndex - 1] && !m_arrBars[nIndex]) m_arrBars.RemoveAt(nIndex);
  // The bar may stay here under its other entry while it moves in the row.
  if (FindBar(pBar) == -1 && pBar->GetDockBar() == this) pBar->SetDockBar(nullptr);
  if (m_pCommandBars) m_pCommandBars->RecalcFrameLayout(TRUE);
  return TRUE;
}

// Rebuilds the list from stored entries, in which a null separates rows. Bars docked here but not
// named in them follow after the stored rows. With A, null, B stored and null, C, A, null present,
// the result is null, A, null, B, null, C, null.
void CTKDockBar::SetStoredRows(const CArray<CTKToolBar*, CTKToolBar*>& arrEntries) {
  std::vector<CTKToolBar*> arrList;
  std::set<const CTKToolBar*> placed;
  for (INT_PTR i = 0; i < arrEntries.GetSize(); ++i) {
    CTKToolBar* pBar = arrEntries[i];
    // A bar named a second time counts as a null, so it is placed once, where it came first.
    if (pBar && !placed.insert(pBar).second) pBar = kNoBar;
    if (pBar) {
      if (CTKDockBar* pOld = pBar->GetDockBar(); pOld && pOld != this) pOld->RemoveCommandBar(pBar);
      if (pBar->GetSafeHwnd() && GetSafeHwnd() && ::GetParent(pBar->GetSafeHwnd()) != m_hWnd)
        ::SetParent(pBar->GetSafeHwnd(), m_hWnd);
      pBar->SetDockBar(this);
      pBar->SetBarPosition(GetPosition());
    }
    arrList.push_back(pBar);
  }
  // The old list is read before it is emptied below. Its nulls are copied too, so the remaining
  // bars keep their own rows.
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
    CTKToolBar* pBar = m_arrBars[i];
    if (pBar && placed.count(pBar)) continue;
    arrList.push_back(pBar);
  }
  // One null before every row and after the last, never two in a row.
  m_arrBars.RemoveAll();
  m_arrBars.Add(kNoBar);
  for (CTKToolBar* pBar : arrList)
    if (pBar || m_arrBars[m_arrBars.GetSize() - 1]) m_arrBars.Add(pBar);
  if (m_arrBars.GetSize() > 1 && m_arrBars[m_arrBars.GetSize() - 1]) m_arrBars.Add(kNoBar);
  IsolateStretchedBars(nullptr);
  if (m_pCommandBars) m_pCommandBars->RecalcFrameLayout(TRUE);
}

int CTKDockBar::FindBar(const CTKToolBar* pBar, int nSkip) const {
  // Separators are nulls, so a search for null would otherwise find one of them.
  if (!pBar) return -1;
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
    if (i != nSkip && m_arrBars[i] == pBar) return static_cast<int>(i);
  return -1;
}

CTKToolBar* CTKDockBar::GetDockedCommandBar(int nIndex) const {
  return nIndex >= 0 && nIndex < m_arrBars.GetSize() ? m_arrBars[nIndex] : nullptr;
}

// Appends the visible bars of the row around nIndex in their order on the screen, which can differ
// from the list's order. The array isn't emptied first. The index of the null that closes a row
// gives that row, while index 0 gives nothing.
void CTKDockBar::GetRowBars(int nIndex, CArray<CTKToolBar*, CTKToolBar*>& arrBars) const {
  if (nIndex < 0 || nIndex >= m_arrBars.GetSize()) return;
  int nFirst = nIndex;
  while (nFirst > 0 && m_arrBars[nFirst - 1]) --nFirst;
  std::vector<std::pair<int, CTKToolBar*>> row;
  for (INT_PTR i = nFirst; i < m_arrBars.GetSize() && m_arrBars[i]; ++i) {
    CTKToolBar* pBar = m_arrBars[i];
    if (!pBar->IsVisible()) continue;
    CRect rc;
    if (pBar->GetSafeHwnd()) ::GetWindowRect(pBar->GetSafeHwnd(), &rc);
    row.emplace_back(IsHorizontal() ? rc.left : rc.top, pBar);
  }
  std::stable_sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entry : row) arrBars.Add(entry.second);
}

DWORD CTKDockBar::GetDockLayoutMode(const CTKToolBar* pBar) const {
  DWORD dwMode = IsHorizontal() ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK;
  if (!pBar) return dwMode;
  if (pBar->GetFlags() & kTKBarFlagStretched) dwMode |= LM_STRETCH;
  // While the user customises, every control shows so that it can be moved.
  if ((pBar->GetFlags() & kTKBarFlagHideWrap) && !(m_pCommandBars && m_pCommandBars->IsCustomizeMode()))
    dwMode |= kTKLayoutHideWrap;
  return dwMode;
}

// ---- the rows ----

LRESULT CTKDockBar::OnSizeParent(WPARAM, LPARAM lParam) {
  auto* pLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
  // Its own style, not the frame's: the frame lays out before it is shown.
  if (!pLayout || !(GetStyle() & WS_VISIBLE)) return 0;
  // The frame passes one structure from child to child: each takes its strip off the rectangle and
  // leaves the rest. With 800 by 600 left, a top dock bar 26 high takes 800 by 26 and moves the
  // rectangle's top to 26.
  const BOOL bHorizontal = IsHorizontal();
  DWORD dwMode;
  if ((m_dwStyle & kTKDockSizeMRUWidth) == kTKDockSizeMRUWidth) dwMode = LM_HORZ | LM_MRUWIDTH;
  else dwMode = bHorizontal ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK;
  if (pLayout->bStretch) dwMode |= LM_STRETCH;

  // A copy, since the shared rectangle is changed below while this strip is still being worked
  // out.
  const CRect rcLayout(pLayout->rect);
  CSize sz = CalcFixedLayout(dwMode, bHorizontal ? rcLayout.Width() : rcLayout.Height(), pLayout);
  // A stretching dock bar reports a length of 32767, and this cuts it to the room the frame has
  // left.
  sz.cx = std::min(sz.cx, static_cast<LONG>(rcLayout.Width()));
  sz.cy = std::min(sz.cy, static_cast<LONG>(rcLayout.Height()));

  CRect rc = rcLayout;
  switch (GetPosition()) {
    case TKBarPosition::Top:
      rc.right = rc.left + sz.cx;
      rc.bottom = rc.top + sz.cy;
      pLayout->rect.top += sz.cy;
      break;
    case TKBarPosition::Bottom:
      rc.right = rc.left + sz.cx;
      rc.top = rc.bottom - sz.cy;
      pLayout->rect.bottom -= sz.cy;
      break;
    case TKBarPosition::Left:
      rc.right = rc.left + sz.cx;
      rc.bottom = rc.top + sz.cy;
      pLayout->rect.left += sz.cx;
      break;
    default:
      rc.left = rc.right - sz.cx;
      rc.bottom = rc.top + sz.cy;
      pLayout->rect.right -= sz.cx;
      break;
  }
  if (bHorizontal) {
    pLayout->sizeTotal.cy += sz.cy;
    pLayout->sizeTotal.cx = std::max(pLayout->sizeTotal.cx, sz.cx);
  } else {
    pLayout->sizeTotal.cx += sz.cx;
    pLayout->sizeTotal.cy = std::max(pLayout->sizeTotal.cy, sz.cy);
  }
  // Without a deferral handle the frame is only measuring: the totals are updated and no window
  // moves.
  if (pLayout->hDWP)
    pLayout->hDWP = ::DeferWindowPos(pLayout->hDWP, m_hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                                     SWP_NOZORDER | SWP_NOACTIVATE);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return 0;
}

CSize CTKDockBar::CalcFixedLayout(DWORD dwMode, int nLength, AFX_SIZEPARENTPARAMS* pLayout) {
  const BOOL bHorizontal = IsHorizontal();
  // A frame squeezed below its borders still gives its bars no negative room.
  nLength = std::max(nLength, 0);
  // The bars move inside this window: their positions are deferred apart
  // from the frame's.
  AFX_SIZEPARENTPARAMS own{};
  if (pLayout) own = *pLayout;
  own.hDWP = pLayout && pLayout->hDWP ? ::BeginDeferWindowPos(static_cast<int>(m_arrBars.GetSize())) : nullptr;

  int nOffset = 0;
  CArray<CTKToolBar*, CTKToolBar*> arrRow;
  // Runs one step past the end, where a missing entry counts as a null, so the last row is closed
  // in any case.
  for (INT_PTR i = 0; i <= m_arrBars.GetSize(); ++i) {
    CTKToolBar* pBar = i < m_arrBars.GetSize() ? m_arrBars[i] : nullptr;
    if (pBar) {
      if (TakesPartInLayout(pBar)) arrRow.Add(pBar);
      continue;
    }
    // Moves nOffset on by the row's thickness, so the next row starts where this one ends. The
    // handle in own is replaced as bars are deferred, which is why its address is passed.
    if (arrRow.GetSize() > 0) LayoutRowWrapped(arrRow, nOffset, nLength, bHorizontal, &own);
    arrRow.RemoveAll();
  }
  if (own.hDWP) ::EndDeferWindowPos(own.hDWP);

  const int nAlong = (dwMode & LM_STRETCH) ? kStretchedLength : 0;
  return bHorizontal ? CSize(nAlong, nOffset) : CSize(nOffset, nAlong);
}

// Tries the whole row as one line. While it doesn't fit, the bar AdjustRow names moves to a
// pending list, and what is pending becomes the next line. The loop ends because each pass either
// shortens the line or finishes it, and a single bar is never refused.
int CTKDockBar::LayoutRowWrapped(CArray<CTKToolBar*, CTKToolBar*>& arrRow, int& nOffset, int nLength, BOOL bHorizontal,
                                 AFX_SIZEPARENTPARAMS* pLayout) {
  // The stored row stays as it is; the lines are worked on in copies.
  CArray<CTKToolBar*, CTKToolBar*> arrLine;
  arrLine.Copy(arrRow);
  CArray<CTKToolBar*, CTKToolBar*> arrPending;
  int nTotal = 0;
  while (arrLine.GetSize() > 0) {
    int nRemove = -1;
    const int nThickness = AdjustRow(arrLine, nOffset, nLength, bHorizontal, pLayout, nRemove);
    if (nThickness == -1 && nRemove >= 0 && nRemove < arrLine.GetSize() && arrLine.GetSize() > 1) {
      arrPending.Add(arrLine[nRemove]);
      arrLine.RemoveAt(nRemove);
      continue;
    }
    // The -1 that stands for a line that doesn't fit must not reduce the totals.
    nTotal += std::max(nThickness, 0);
    nOffset += std::max(nThickness, 0);
    arrLine.Copy(arrPending);
    arrPending.RemoveAll();
  }
  return nTotal;
}

// Measures each bar and sorts the line by remembered position. nIndex keeps the place in arrRow,
// which AdjustRow uses to hold the row's order and LayoutRowWrapped to take a bar out. A bar
// without a dock context starts at 0.
void CTKDockBar::MeasureLine(CArray<CTKToolBar*, CTKToolBar*>& arrRow, int nOffset, int nLength,
                             CDockInfoArray& arrInfo, CLineLayoutArray& arrLayout) {
  const BOOL bHorizontal = IsHorizontal();
  std::vector<std::pair<DOCK_INFO, LINE_LAYOUT>> line;
  line.reserve(static_cast<size_t>(arrRow.GetSize()));
  for (INT_PTR i = 0; i < arrRow.GetSize(); ++i) {
    CTKToolBar* pBar = arrRow[i];
    const DWORD dwMode = GetDockLayoutMode(pBar);
    const CSize sz = pBar->CalcDockingLayout(nLength, dwMode);
    CTKDockContext* pContext = pBar->GetDockContext();
    const CRect rcRemembered = pContext ? pContext->m_rectMRUDockPos : CRect();
    DOCK_INFO info;
    info.pBar = pBar;
    // Along x from here on: the remembered place along the bar, the row's
    // offset across it.
    info.rcBar = CRect(CPoint(bHorizontal ? rcRemembered.left : rcRemembered.top, nOffset),
                       CSize(AlongOf(sz, bHorizontal), AcrossOf(sz, bHorizontal)));
    // The wished position is kept apart, because the passes in AdjustRow move rcBar and ShrinkLine
    // still needs the original.
    info.rcStart = info.rcBar;
    info.nIndex = static_cast<int>(i);
    LINE_LAYOUT layout;
    layout.dwMode = dwMode;
    layout.szFull = sz;
    line.emplace_back(info, layout);
  }
  // Equal left edges keep their row order.
  std::stable_sort(line.begin(), line.end(),
                   [](const auto& a, const auto& b) { return a.first.rcBar.left < b.first.rcBar.left; });
  for (const auto& entry : line) {
    arrInfo.Add(entry.first);
    arrLayout.Add(entry.second);
  }
}

int CTKDockBar::AdjustRow(CArray<CTKToolBar*, CTKToolBar*>& arrRow, int nOffset, int nLength, BOOL bHorizontal,
                          AFX_SIZEPARENTPARAMS* pLayout, int& nRemove) {
  nRemove = -1;
  CDockInfoArray arrInfo;
  CLineLayoutArray arrLayout;
  // The passes below start from the wished positions. In a length of 200, A at 0 to 100 and B at
  // 50 to 130 end with B at 100 to 180, provided B follows A in the row. Had B been at 150 to 230,
  // the second pass would bring it back to 120 to 200.
  MeasureLine(arrRow, nOffset, nLength, arrInfo, arrLayout);
  const int nCount = static_cast<int>(arrInfo.GetSize());
  if (nCount == 0) return 0;

  // Left to right: a bar overlapping the one before moves right to touch
  // it, while the bars keep their row order.
  int nPrevRight = 0;
  int nPrevIndex = -1;
  BOOL bPush = TRUE;
  for (int i = 0; i < nCount; ++i) {
    CRect& rc = arrInfo[i].rcBar;
    if (rc.left < nPrevRight) {
      if (bPush || arrInfo[i].nIndex > nPrevIndex) rc.OffsetRect(nPrevRight - rc.left, 0);
      else bPush = FALSE;
    } else {
      bPush = FALSE;
    }
    nPrevRight = rc.right;
    nPrevIndex = arrInfo[i].nIndex;
  }
  // Right to left: what passes the end comes back inside.
  int nLimit = nLength;
  int nNextIndex = -1;
  bPush = TRUE;
  for (int i = nCount - 1; i >= 0; --i) {
    CRect& rc = arrInfo[i].rcBar;
    if (rc.right > nLimit && (bPush || arrInfo[i].nIndex > nNextIndex)) rc.OffsetRect(nLimit - rc.right, 0);
    else bPush = FALSE;
    nLimit = rc.left;
    nNextIndex = arrInfo[i].nIndex;
  }
  // Left to right once more: no overlap stays.
  nPrevRight = 0;
  for (int i = 0; i < nCount; ++i) {
    CRect& rc = arrInfo[i].rcBar;
    if (rc.left < nPrevRight) rc.OffsetRect(nPrevRight - rc.left, 0);
    nPrevRight = rc.right;
  }

  // After the last pass the bars touch or have gaps, so the last right edge alone tells whether
  // the line fits.
  if (arrInfo[nCount - 1].rcBar.right > nLength && !ShrinkLine(arrInfo, arrLayout, nLength, nRemove)) return -1;

  // Every bar of the line gets the line's thickness. A bar that kept its
  // length has been measured already.
  int nThickness = 0;
  // A bar that was shortened can have another thickness, so it is measured again at the width it
  // was given.
  for (int i = 0; i < nCount; ++i) {
    const int nGiven = arrInfo[i].rcBar.Width();
    const CSize sz = nGiven == AlongOf(arrLayout[i].szFull, bHorizontal)
                         ? arrLayout[i].szFull
                         : arrInfo[i].pBar->CalcDockingLayout(nGiven, arrLayout[i].dwMode);
    nThickness = std::max(nThickness, AcrossOf(sz, bHorizontal));
  }
  // The commit waits until the thickest bar is known, since each bar is given that thickness.
  if (pLayout && pLayout->hDWP) CommitLine(arrInfo, arrLayout, nLength, nThickness, pLayout);
  return nThickness;
}

// Fits an overlong line by shortening bars that may hide controls, or names the bar that must
// leave it. Take a length of 200, a fixed bar of 150 and a second one 100 wide that can shrink to
// 40: the second gets 150 to 200. If its least were 60 it would have to start at 140, inside the
// first bar, so the line is refused.
BOOL CTKDockBar::ShrinkLine(CDockInfoArray& arrInfo, const CLineLayoutArray& arrLayout, int nLength, int& nRemove) {
  const BOOL bHorizontal = IsHorizontal();
  const int nCount = static_cast<int>(arrInfo.GetSize());
  // Only a bar that hides what does not fit can be shorter than it is.
  int nTotalMin = 0;
  for (int i = 0; i < nCount; ++i) {
    DOCK_INFO& info = arrInfo[i];
    const DWORD dwMode = arrLayout[i].dwMode;
    // Asking for a length of 1 yields the shortest layout the bar can take.
    info.nMinWidth = (dwMode & kTKLayoutHideWrap) ? AlongOf(info.pBar->CalcDockingLayout(1, dwMode), bHorizontal)
                                                  : info.rcBar.Width();
    // The least room needed by the bars before this one, so its start can't go below that sum.
    info.nTotalMinWidth = nTotalMin;
    nTotalMin += info.nMinWidth;
  }
  // From the last bar back: each takes what the bars before it leave,
  // never less than its least.
  int nLimit = nLength;
  for (int i = nCount - 1; i >= 0; --i) {
    DOCK_INFO& info = arrInfo[i];
    int nStart = std::min(static_cast<int>(info.rcStart.left), static_cast<int>(info.rcBar.left));
    nStart = std::max(nStart, nLimit - info.rcBar.Width());
    nStart = std::max(nStart, info.nTotalMinWidth);
    nStart = std::min(nStart, nLimit - info.nMinWidth);
    if ((nLimit - nStart < info.nMinWidth || nStart < info.nTotalMinWidth) && nCount > 1) {
      // The rightmost bar leaves, whichever bar failed the test. Its index is the one in the
      // unsorted row, as LayoutRowWrapped expects.
      nRemove = arrInfo[nCount - 1].nIndex;
      return FALSE;
    }
    // A lone bar is accepted even below its least width. With a length of 30 and a least of 60 the
    // start would be -30, and it is raised to 0, so the bar gets the 30 there are.
    info.rcBar.left = std::max(nStart, 0);
    info.rcBar.right = nLimit;
    nLimit = info.rcBar.left;
  }
  return TRUE;
}

// Lays each bar out for good with LM_COMMIT and defers its window move. The rectangles still run
// along x here; a vertical dock bar turns 100, 0, 200, 26 into 0, 100, 26, 200 just before use.
void CTKDockBar::CommitLine(CDockInfoArray& arrInfo, const CLineLayoutArray& arrLayout, int nLength, int nThickness,
                            AFX_SIZEPARENTPARAMS* pLayout) {
  const BOOL bHorizontal = IsHorizontal();
  const int nCount = static_cast<int>(arrInfo.GetSize());
  for (int i = 0; i < nCount; ++i) {
    DOCK_INFO& info = arrInfo[i];
    CTKToolBar* pBar = info.pBar;
    DWORD dwMode = arrLayout[i].dwMode | LM_COMMIT;
    int nStart = info.rcBar.left;
    int nEnd = info.rcBar.right;
    // A bar that shares out the free room fills the gaps on both sides.
    if (pBar->GetFlags() & kTKBarFlagStretchedShared) {
      dwMode |= LM_STRETCH;
      // With neighbours at 0 to 100 and 200 to 260, a sharing bar at 120 to 170 is laid out for
      // 100 to 200. At the ends of the line it reaches to 0 or to nLength.
      nEnd = i + 1 < nCount ? static_cast<int>(arrInfo[i + 1].rcBar.left) : nLength;
      nStart = std::min(nStart, i > 0 ? static_cast<int>(arrInfo[i - 1].rcBar.right) : 0);
    }
    const CSize sz = pBar->CalcDockingLayout(nEnd - nStart, dwMode, nThickness);
    CRect rc(CPoint(nStart, info.rcBar.top), CSize(AlongOf(sz, bHorizontal), AcrossOf(sz, bHorizontal)));
    if (!bHorizontal) rc = Transposed(rc);
    if (CTKDockContext* pContext = pBar->GetDockContext()) pContext->m_uMRUDockPosition = GetPosition();
    // A bar that already stands at its place is neither moved nor redrawn, which spares flicker at
    // each frame layout.
    if (rc != WindowRectIn(pBar, m_hWnd)) {
      pLayout->hDWP = ::DeferWindowPos(pLayout->hDWP, pBar->GetSafeHwnd(), nullptr, rc.left, rc.top, rc.Width(),
                                       rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      pBar->Redraw();
    }
  }
}

// ---- the window ----

void CTKDockBar::OnPaint() {
  CPaintDC dc(this);
  if (CTKBarPaintManager* pLook = GetLook()) pLook->FillDockBar(&dc, this);
}

LRESULT CTKDockBar::OnPrintClient(WPARAM wParam, LPARAM) {
  CDC* pDC = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
  if (CTKBarPaintManager* pLook = GetLook(); pLook && pDC) pLook->FillDockBar(pDC, this);
  return 1;
}

// Reporting the background as erased avoids a flash, as OnPaint covers the whole area anyway.
BOOL CTKDockBar::OnEraseBkgnd(CDC*) { return TRUE; }

void CTKDockBar::OnRButtonDown(UINT, CPoint point) {
  if (!m_pCommandBars) return;
  ClientToScreen(&point);
  m_pCommandBars->ShowToolBarsContextMenu(0, point);
}

LRESULT CTKDockBar::OnNcHitTest(CPoint point) {
  // Over the ribbon the frame takes the mouse.
  if (GetPosition() == TKBarPosition::Top && GetRibbonMenuBar()) return HTTRANSPARENT;
  return CWnd::OnNcHitTest(point);
}

#ifndef NDEBUG
// Returns the first broken rule of the list as text, or an empty string when all of them hold. It
// is meant for moments between changes, since DockCommandBar lists a moving bar twice until the
// old entry is removed.
std::string CTKDockBar::CheckInvariants() const {
  const INT_PTR nCount = m_arrBars.GetSize();
  if (nCount == 0 || m_arrBars[0]) return "the list does not start with a null";
  if (nCount > 1 && m_arrBars[nCount - 1]) return "the list does not end with a null";
  std::set<const CTKToolBar*> seen;
  for (INT_PTR i = 1; i < nCount; ++i) {
    const CTKToolBar* pBar = m_arrBars[i];
    if (!pBar) {
      if (!m_arrBars[i - 1]) return "two nulls in a row at " + std::to_string(i);
      continue;
    }
    if (!seen.insert(pBar).second) return "a bar is listed twice, again at " + std::to_string(i);
    if (pBar->GetDockBar() != this) return "the bar at " + std::to_string(i) + " names another dock bar";
  }
  return {};
}
#endif
