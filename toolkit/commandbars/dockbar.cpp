#include "toolkit/commandbars/dockbar.h"

#include <algorithm>
#include <vector>

#include "platform/framework/afxframe.h"
#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/toolbar.h"

namespace {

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

}  // namespace

IMPLEMENT_DYNCREATE(CTKDockBar, CWnd)

BEGIN_MESSAGE_MAP(CTKDockBar, CWnd)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CTKDockBar::CTKDockBar() { RegisterDockBarClass(); }

CTKDockBar::~CTKDockBar() {
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) m_arrBars[i]->SetDockBar(nullptr);
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CTKDockBar::Create(CWnd* pParent, DWORD dwStyle, UINT nID) {
  m_dwStyle = dwStyle & kTKDockStyleMask;
  const DWORD dwWindowStyle = (dwStyle & ~kTKDockStyleMask) | WS_CLIPSIBLINGS;
  return CreateEx(0, kWindowClass, WindowTextOf(GetPosition()), dwWindowStyle, 0, 0, 0, 0,
                  pParent ? pParent->GetSafeHwnd() : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)));
}

TKBarPosition CTKDockBar::GetPosition() const {
  if (m_dwStyle & (kTKDockAlignTop | kTKDockBorderBottom)) return TKBarPosition::Top;
  if (m_dwStyle & (kTKDockAlignBottom | kTKDockBorderTop)) return TKBarPosition::Bottom;
  if (m_dwStyle & (kTKDockAlignLeft | kTKDockBorderRight)) return TKBarPosition::Left;
  return TKBarPosition::Right;
}

void CTKDockBar::DockCommandBar(CTKToolBar* pBar, const CRect* /*prcScreen*/) {
  if (!pBar) return;
  if (CTKDockBar* pOld = pBar->GetDockBar(); pOld && pOld != this) pOld->RemoveCommandBar(pBar);
  if (FindBar(pBar) == -1) m_arrBars.Add(pBar);
  if (pBar->GetSafeHwnd() && GetSafeHwnd() && ::GetParent(pBar->GetSafeHwnd()) != m_hWnd)
    ::SetParent(pBar->GetSafeHwnd(), m_hWnd);
  pBar->SetDockBar(this);
  if (m_pCommandBars) m_pCommandBars->RecalcFrameLayout(TRUE);
}

BOOL CTKDockBar::RemoveCommandBar(CTKToolBar* pBar, int) {
  const int nIndex = FindBar(pBar);
  if (nIndex == -1) return FALSE;
  m_arrBars.RemoveAt(nIndex);
  pBar->SetDockBar(nullptr);
  if (m_pCommandBars) m_pCommandBars->RecalcFrameLayout(TRUE);
  return TRUE;
}

int CTKDockBar::FindBar(const CTKToolBar* pBar, int) const {
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
    if (m_arrBars[i] == pBar) return static_cast<int>(i);
  return -1;
}

CTKToolBar* CTKDockBar::GetDockedCommandBar(int nIndex) const {
  return nIndex >= 0 && nIndex < m_arrBars.GetSize() ? m_arrBars[nIndex] : nullptr;
}

int CTKDockBar::LayoutBars(int nLength, HDWP hDWP) {
  const BOOL bHorizontal = IsHorizontal();
  const DWORD dwMode = bHorizontal ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK;
  auto along = [bHorizontal](CSize sz) { return static_cast<int>(bHorizontal ? sz.cx : sz.cy); };
  struct Entry {
    CTKToolBar* pBar;
    DWORD dwMode;
    int nMinLength;
  };
  std::vector<Entry> row;
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
    CTKToolBar* pBar = m_arrBars[i];
    if (!pBar->IsVisible() || !pBar->GetSafeHwnd()) continue;
    // A bar that may hide what does not fit does so behind its chevron.
    DWORD dwBarMode = dwMode;
    if ((pBar->GetFlags() & kTKBarFlagHideWrap) && !(m_pCommandBars && m_pCommandBars->IsCustomizeMode()))
      dwBarMode |= kTKLayoutHideWrap;
    // The shortest it can be: all it shows when it cannot hide anything.
    const int nMinLength = along(pBar->CalcDockingLayout((dwBarMode & kTKLayoutHideWrap) ? 1 : nLength, dwBarMode));
    row.push_back({pBar, dwBarMode, nMinLength});
  }
  // Each bar gets what the bars before it left, less what the bars after
  // it need at the least.
  std::vector<int> needAfter(row.size() + 1, 0);
  for (size_t i = row.size(); i-- > 0;) needAfter[i] = needAfter[i + 1] + row[i].nMinLength;
  int nOffset = 0;
  int nThickness = 0;
  for (size_t i = 0; i < row.size(); ++i) {
    CTKToolBar* pBar = row[i].pBar;
    const int nAvailable = std::max(nLength - nOffset - needAfter[i + 1], row[i].nMinLength);
    const CSize sz = pBar->CalcDockingLayout(nAvailable, row[i].dwMode | (hDWP ? LM_COMMIT : 0));
    if (hDWP) {
      const CRect rc = bHorizontal ? CRect(CPoint(nOffset, 0), sz) : CRect(CPoint(0, nOffset), sz);
      ::SetWindowPos(pBar->GetSafeHwnd(), nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
      pBar->Redraw();
    }
    nOffset += along(sz);
    nThickness = std::max(nThickness, static_cast<int>(bHorizontal ? sz.cy : sz.cx));
  }
  return nThickness;
}

LRESULT CTKDockBar::OnSizeParent(WPARAM, LPARAM lParam) {
  auto* pLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
  // Its own style, not the frame's: the frame lays out before it is shown.
  if (!pLayout || !(GetStyle() & WS_VISIBLE)) return 0;
  CRect rcLayout(pLayout->rect);
  const BOOL bHorizontal = IsHorizontal();
  const int nLength = bHorizontal ? rcLayout.Width() : rcLayout.Height();
  const int nThickness = std::min(LayoutBars(nLength, pLayout->hDWP),
                                  static_cast<int>(bHorizontal ? rcLayout.Height() : rcLayout.Width()));
  CRect rc = rcLayout;
  switch (GetPosition()) {
    case TKBarPosition::Top:
      rc.bottom = rc.top + nThickness;
      pLayout->rect.top += nThickness;
      break;
    case TKBarPosition::Bottom:
      rc.top = rc.bottom - nThickness;
      pLayout->rect.bottom -= nThickness;
      break;
    case TKBarPosition::Left:
      rc.right = rc.left + nThickness;
      pLayout->rect.left += nThickness;
      break;
    default:
      rc.left = rc.right - nThickness;
      pLayout->rect.right -= nThickness;
      break;
  }
  if (bHorizontal) {
    pLayout->sizeTotal.cy += nThickness;
    pLayout->sizeTotal.cx = std::max(pLayout->sizeTotal.cx, static_cast<LONG>(rc.Width()));
  } else {
    pLayout->sizeTotal.cx += nThickness;
    pLayout->sizeTotal.cy = std::max(pLayout->sizeTotal.cy, static_cast<LONG>(rc.Height()));
  }
  if (pLayout->hDWP) {
    ::SetWindowPos(m_hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  return 0;
}

void CTKDockBar::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  CTKBarPaintManager* pPaintManager =
      m_pCommandBars ? m_pCommandBars->GetPaintManager() : CTKBarPaintManager::GetCurrent();
  if (pPaintManager) dc.FillSolidRect(rc, pPaintManager->GetColor(COLOR_3DFACE));
}

BOOL CTKDockBar::OnEraseBkgnd(CDC*) { return TRUE; }

void CTKDockBar::GetRowBars(int, CArray<CTKToolBar*, CTKToolBar*>&) const {}
DWORD CTKDockBar::GetDockLayoutMode(const CTKToolBar*) const { return 0; }
CSize CTKDockBar::CalcFixedLayout(DWORD, int, AFX_SIZEPARENTPARAMS*) { return CSize(0, 0); }
int CTKDockBar::InsertCommandBar(CTKToolBar*, const CRect&, CPoint) { return -1; }
void CTKDockBar::IsolateStretchedBars(CTKToolBar*) {}
int CTKDockBar::LayoutRowWrapped(CArray<CTKToolBar*, CTKToolBar*>&, int&, int, BOOL, AFX_SIZEPARENTPARAMS*) {
  return 0;
}
int CTKDockBar::AdjustRow(CArray<CTKToolBar*, CTKToolBar*>&, int, int, BOOL, AFX_SIZEPARENTPARAMS*, int&) { return 0; }
LRESULT CTKDockBar::OnPrintClient(WPARAM, LPARAM) { return 0; }
void CTKDockBar::OnRButtonDown(UINT, CPoint) {}
LRESULT CTKDockBar::OnNcHitTest(CPoint point) { return CWnd::OnNcHitTest(point); }
#ifndef NDEBUG
std::string CTKDockBar::CheckInvariants() const { return {}; }
#endif
