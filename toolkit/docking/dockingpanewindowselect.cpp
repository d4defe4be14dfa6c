/*
 * Shows a modal popup listing the docking panes and open documents, and activates the one picked.
 * DoModal creates the window, Reposition fills m_arrItems and m_arrColumns, picks a first
 * selection and sizes the window, and a modal loop runs until a key, a click or the loss of focus
 * or capture ends it. The input handlers move m_pSelected or end the loop; Activate acts on the
 * selection only after the loop. The items are freed when DoModal is done or when the manager goes
 * away.
 */
#include "toolkit/docking/dockingpanewindowselect.h"

#include <algorithm>
#include <iterator>

#include "platform/framework/afxdoc.h"
#include "platform/framework/afxmsg.h"
#include "platform/window/winuser.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/logfontface.h"
#include "toolkit/common/osversioninfo.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/docking/dockingpaneres.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

IMPLEMENT_DYNCREATE(CTKDockingPaneWindowSelect, CMiniFrameWnd)

namespace {

// Colour-table entries of the look the chooser paints with.
constexpr int kColorText = COLOR_BTNTEXT;
constexpr int kColorSelectedFill = 31;
constexpr int kColorFrame = 32;

constexpr int kTitleBandExtra = 12;  // the column titles' band: row height + this
constexpr int kFirstRowExtra = 13;   // the first row: row height + this below the top
constexpr int kRowGap = 1;
constexpr int kWindowExtraWidth = 4;
constexpr int kWindowExtraHeight = 123;
constexpr int kIconInset = 2;
constexpr int kCaptionAfterIcon = 5;
constexpr int kRowPadding = 4;
// The detail box: from 11 px in and 100 px above the bottom to 10 px above it.
constexpr int kDetailInset = 11;
constexpr int kDetailTop = 100;
constexpr int kDetailBottom = 10;
constexpr int kDetailTextInsetX = 15;
constexpr int kDetailTextInsetY = 13;
constexpr int kWeightNormal = FW_NORMAL;
constexpr int kWeightBold = FW_BOLD;

constexpr UINT kLineFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

// FromHandlePermanent finds only windows that already have a permanent CWnd, so a handle without
// one gives null, as does a window that is not a frame.
CDocument* ActiveDocumentOf(HWND hWnd) {
  auto* pFrame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(hWnd));
  return pFrame ? pFrame->GetActiveDocument() : nullptr;
}

// Tries the window's small icon, its big one and then the small icon of its class; the result can
// still be null. The icon is not the caller's to destroy.
HICON WindowIcon(HWND hWnd) {
  auto hIcon = reinterpret_cast<HICON>(::SendMessageW(hWnd, WM_GETICON, ICON_SMALL, 0));
  if (!hIcon) hIcon = reinterpret_cast<HICON>(::SendMessageW(hWnd, WM_GETICON, ICON_BIG, 0));
  if (!hIcon) hIcon = reinterpret_cast<HICON>(::GetClassLongPtrW(hWnd, GCLP_HICONSM));
  return hIcon;
}

}  // namespace

CTKDockingPaneWindowSelect::CTKDockingPaneWindowSelect() {
  m_hHandCursor = ::LoadCursor(nullptr, IDC_HAND);
  if (!m_hHandCursor) m_hHandCursor = GetResourceManager()->LoadCursor(TK_IDC_DOCKINGPANE_HAND);
  m_hArrowCursor = ::LoadCursor(nullptr, IDC_ARROW);
  m_strToolWindows.LoadString(TK_IDS_DOCKINGPANE_TOOLWINDOWS);
  m_strFiles.LoadString(TK_IDS_DOCKINGPANE_FILES);
  // One LOGFONTW serves both fonts, so normal and bold text differ only in weight.
  LOGFONTW lf{};
  ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  TKSetFaceName(&lf, CTKDrawHelpers::GetDefaultFontFaceName());
  lf.lfWeight = kWeightNormal;
  m_fntNormal.CreateFontIndirect(&lf);
  lf.lfWeight = kWeightBold;
  m_fntBold.CreateFontIndirect(&lf);
}

CTKDockingPaneWindowSelect::~CTKDockingPaneWindowSelect() {
  // The window goes first, while the items its message handlers use still exist.
  if (m_hWnd) DestroyWindow();
  FreeItems();
}

// m_pSelected points into m_arrItems and the counts are positions in it, so they are all reset
// together.
void CTKDockingPaneWindowSelect::FreeItems() {
  m_arrItems.clear();
  m_arrColumns.clear();
  m_pSelected = nullptr;
  m_nPaneCount = 0;
  m_nFirstDocument = 0;
}

// Drops the items at once, since they hold references to panes, and cancels a running loop.
// DoModal then finds neither a selection nor a manager and only gives the focus back.
void CTKDockingPaneWindowSelect::OnManagerGone() {
  FreeItems();
  m_pManager = nullptr;
  if (m_hWnd && ContinueModal()) EndModalLoop(IDCANCEL);
}

// Follows the icon size of the look's tabs and falls back to 16 by 16 if the manager or one of its
// paint managers is missing.
CSize CTKDockingPaneWindowSelect::GetIconSize() const {
  CTKDockingPanePaintManager* pPaintManager = m_pManager ? m_pManager->GetPaintManager() : nullptr;
  CTKTabPaintManager* pTabs = pPaintManager ? pPaintManager->GetTabPaintManager() : nullptr;
  return pTabs ? pTabs->m_szIcon : CSize(16, 16);
}

// Places the item by column and row: with a row height of 20, row 2 starts at 20 + 13 + 2 * 21 =
// 75 and ends at 95. nIndex equals the position in m_arrItems, which the keyboard code relies on,
// so single items must not be removed or moved. The returned pointer stays valid while the vector
// grows, because it holds pointers to the items.
CTKDockingPaneWindowSelect::CItem* CTKDockingPaneWindowSelect::AddItem(TKWindowSelectItemKind kind,
                                                                        CTKDockingPane* pPane, HWND hWnd,
                                                                        int nColumn, int nRow) {
  auto pItem = std::make_unique<CItem>();
  pItem->kind = kind;
  pItem->pPane = CTKRefPtr(pPane);
  pItem->hWnd = hWnd;
  pItem->nIndex = static_cast<int>(m_arrItems.size());
  pItem->nColumn = nColumn;
  pItem->nRow = nRow;
  const int nLeft = kFirstColumnX + nColumn * kColumnPitch;
  const int nTop = m_nRowHeight + kFirstRowExtra + nRow * (m_nRowHeight + kRowGap);
  pItem->rc = CRect(nLeft, nTop, nLeft + kItemWidth, nTop + m_nRowHeight);
  m_arrItems.push_back(std::move(pItem));
  return m_arrItems.back().get();
}

// Rebuilds the list from scratch with the panes before the documents, so an index below
// m_nPaneCount is a pane. The selection depends on the mode and on whether Shift is down at the
// time of the call.
BOOL CTKDockingPaneWindowSelect::Reposition() {
  FreeItems();
  if (!m_pManager) return TRUE;
  m_bPanesOnly = m_pManager->IsWindowSelectPanesOnly();
  {
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(&m_fntNormal);
    const int nText = dc.GetTextExtent(CString(u" ")).cy;
    dc.SelectObject(pOld);
    // The taller of text and icon decides: 13 px text beside a 16 px icon gives a row of 20.
    m_nRowHeight = std::max(nText + kRowPadding, static_cast<int>(GetIconSize().cy) + kRowPadding);
  }
  const bool bShift = ::GetKeyState(VK_SHIFT) < 0;

  // The panes, in the manager's order.
  const CTKDockingPaneInfoList& panes = m_pManager->GetPaneList();
  const int nPaneTotal = static_cast<int>(panes.size());
  int nColumn = 0;
  int nRow = 0;
  for (const TK_DOCKINGPANE_INFO& info : panes) {
    CTKDockingPane* pPane = info.pPane;
    if (!pPane || !(pPane->GetEnabledState() & TKDockingPaneEnabledClient)) continue;
    // A panes-only list breaks once into a second column, after just over half of the manager's
    // panes: of 7, rows 0 to 3 fill the first column, because 4 * 2 > 7. Skipped panes still count
    // in nPaneTotal.
    if (m_bPanesOnly && nColumn == 0 && nRow * 2 > nPaneTotal) {
      ++nColumn;
      nRow = 0;
    }
    CItem* pItem = AddItem(TKWindowSelectItemKind::Pane, pPane, nullptr, nColumn, nRow++);
    if (pPane == m_pManager->GetActivePane()) m_pSelected = pItem;
  }
  m_nPaneCount = static_cast<int>(m_arrItems.size());
  // Starts on the pane after the active one, or before it with Shift, wrapping around: with 3
  // panes and index 2 active, (2 + 1) % 3 gives 0. Adding m_nPaneCount before taking 1 away keeps
  // the remainder from going negative.
  if (m_mode == TKWindowSelectMode::Panes && m_nPaneCount > 0) {
    int nNext = 0;
    if (m_pSelected)
      nNext = bShift ? (m_pSelected->nIndex + m_nPaneCount - 1) % m_nPaneCount : (m_pSelected->nIndex + 1) % m_nPaneCount;
    else
      nNext = bShift ? m_nPaneCount - 1 : 0;
    m_pSelected = m_arrItems[static_cast<size_t>(nNext)].get();
  }

  // The documents, in a column of their own.
  m_nFirstDocument = static_cast<int>(m_arrItems.size());
  if (!m_bPanesOnly) {
    // Without panes the documents start in the first column, where Draw then puts their title.
    if (m_nPaneCount > 0) {
      ++nColumn;
      nRow = 0;
    }
    CWnd* pSite = m_pManager->GetSite();
    auto* pMDIFrame = dynamic_cast<CMDIFrameWnd*>(pSite);
    if (pMDIFrame && pMDIFrame->m_hWndMDIClient) {
      CMDIChildWnd* pActive = pMDIFrame->MDIGetActive();
      // Follows the Z order down from the active child, so the documents are listed from the
      // topmost one. Without an active child none are added.
      for (HWND hChild = pActive ? pActive->GetSafeHwnd() : nullptr; hChild;
           hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(hChild) || !::IsWindowEnabled(hChild)) continue;
        if (nRow == kMaxDocumentRows) {
          ++nColumn;
          nRow = 0;
        }
        CItem* pItem = AddItem(TKWindowSelectItemKind::MDIChild, nullptr, hChild, nColumn, nRow++);
        if (m_mode == TKWindowSelectMode::Documents && pActive && hChild == pActive->GetSafeHwnd())
          m_pSelected = pItem;
      }
    } else if (pSite) {
      // Without an MDI client window, the site itself is the single entry.
      CItem* pItem = AddItem(TKWindowSelectItemKind::Frame, nullptr, pSite->GetSafeHwnd(), nColumn, nRow++);
      if (!m_pSelected) m_pSelected = pItem;
    }
  }
  const int nCount = static_cast<int>(m_arrItems.size());
  // Starts on the second document, as the first is normally the active one already, or on the last
  // with Shift. With 3 panes and 4 documents that is index 4 or 6. A lone document keeps the
  // selection made above.
  if (m_mode == TKWindowSelectMode::Documents && nCount - m_nFirstDocument >= 2)
    m_pSelected = m_arrItems[static_cast<size_t>(bShift ? nCount - 1 : m_nFirstDocument + 1)].get();

  // Columns and the window's size.
  int nMaxRows = 0;
  for (const auto& pItem : m_arrItems) {
    // Items come in column order, so the first item of a column creates its entry and the later
    // ones move nLast forward.
    if (pItem->nColumn >= static_cast<int>(m_arrColumns.size()))
      m_arrColumns.resize(static_cast<size_t>(pItem->nColumn) + 1, CColumn{pItem->nIndex, pItem->nIndex});
    m_arrColumns[static_cast<size_t>(pItem->nColumn)].nLast = pItem->nIndex;
    nMaxRows = std::max(nMaxRows, pItem->nRow + 1);
  }
  if (nCount == 0) return TRUE;
  // The width covers at least two columns, even if the items need only one.
  const int nWidth = std::max(static_cast<int>(m_arrColumns.size()), 2) * kColumnPitch + kWindowExtraWidth;
  // Five rows of height 20 give 21 * 5 + 20 + 123 = 248, which includes the title band and the
  // detail box.
  const int nHeight = (m_nRowHeight + kRowGap) * nMaxRows + m_nRowHeight + kWindowExtraHeight;
  CRect rcSite;
  if (CWnd* pSite = m_pManager->GetSite()) pSite->GetWindowRect(&rcSite);
  const CPoint ptCenter = rcSite.CenterPoint();
  SetWindowPos(&CWnd::wndTop, ptCenter.x - nWidth / 2, ptCenter.y - nHeight / 2, nWidth, nHeight,
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  return TRUE;
}

// Returns FALSE if there is no site window, the popup can't be created or there is nothing to
// list. TRUE means only that the chooser ran, even if it was cancelled.
BOOL CTKDockingPaneWindowSelect::DoModal() {
  CWnd* pSite = m_pManager ? m_pManager->GetSite() : nullptr;
  if (!pSite || !pSite->GetSafeHwnd()) return FALSE;
  const BOOL bRTL = m_pManager->IsLayoutRTL();
  UINT nClassStyle = bRTL ? 0 : (CS_SAVEBITS | CS_OWNDC);
  if (GetOSVersionInfo()->IsWinXPOrLater()) nClassStyle |= CS_DROPSHADOW;
  LPCTSTR lpszClass = AfxRegisterWndClass(nClassStyle, m_hArrowCursor);
  if (!CreateEx(WS_EX_TOOLWINDOW | (bRTL ? WS_EX_LAYOUTRTL : 0), lpszClass, u"", WS_POPUP | MFS_SYNCACTIVE,
                CRect(0, 0, 0, 0), pSite))
    return FALSE;
  Reposition();
  if (m_arrItems.empty()) {
    DestroyWindow();
    return FALSE;
  }

  // Remembered before SetFocus below takes the focus away, so that it can be given back later.
  const HWND hwndFocusBefore = ::GetFocus();
  const HWND hwndSite = pSite->GetSafeHwnd();
  SetFocus();
  // With the mouse captured, clicks outside the popup arrive here too, and OnLButtonDown cancels
  // on them.
  SetCapture();
  const BOOL bSiteEnabled = ::IsWindowEnabled(hwndSite);
  // Disabled only if it was enabled, so that a site disabled by someone else stays that way
  // afterwards.
  if (bSiteEnabled) ::EnableWindow(hwndSite, FALSE);
  const int nResult = RunModalLoop(MLF_NOIDLEMSG);

  // Read before the popup is hidden, because hiding it moves the activation elsewhere.
  const BOOL bWasActive = ::GetActiveWindow() == m_hWnd;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  ShowWindow(SW_HIDE);
  // The site may have been destroyed during the loop. It is enabled before the popup is destroyed,
  // since Windows would otherwise pass the activation on to some other window.
  if (::IsWindow(hwndSite)) {
    if (bSiteEnabled) ::EnableWindow(hwndSite, TRUE);
    if (bWasActive) ::SetActiveWindow(hwndSite);
  }
  // Runs once the site takes input again and before FreeItems clears the item.
  if (nResult == IDOK && m_pSelected && m_pManager) Activate(m_pSelected, hwndFocusBefore);
  else if (hwndFocusBefore && ::IsWindow(hwndFocusBefore)) ::SetFocus(hwndFocusBefore);
  DestroyWindow();
  FreeItems();
  return TRUE;
}

void CTKDockingPaneWindowSelect::Activate(CItem* pItem, HWND hwndFocusBefore) {
  switch (pItem->kind) {
    case TKWindowSelectItemKind::Pane:
      m_pManager->ShowPane(pItem->pPane.Get(), TRUE);
      break;
    case TKWindowSelectItemKind::MDIChild: {
      // The handle was stored before the loop ran, so the child may be gone by now.
      if (!::IsWindow(pItem->hWnd)) break;
      auto* pMDIFrame = dynamic_cast<CMDIFrameWnd*>(m_pManager->GetSite());
      if (pMDIFrame && pMDIFrame->m_hWndMDIClient)
        ::SendMessageW(pMDIFrame->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pItem->hWnd), 0);
      // The child keeps a focus already inside it (or in a window it owns).
      const HWND hwndFocus = ::GetFocus();
      const HWND hwndOwner = hwndFocus ? ::GetWindow(hwndFocus, GW_OWNER) : nullptr;
      const bool bInside = hwndFocus && (hwndFocus == pItem->hWnd || ::IsChild(pItem->hWnd, hwndFocus) ||
                                         (hwndOwner && (hwndOwner == pItem->hWnd || ::IsChild(pItem->hWnd, hwndOwner))));
      // Tested again because handling the activation may have destroyed the child.
      if (!bInside && ::IsWindow(pItem->hWnd)) ::SetFocus(pItem->hWnd);
      break;
    }
    case TKWindowSelectItemKind::Frame:
      // The frame needs no switching, so only the earlier focus is restored.
      if (hwndFocusBefore && ::IsWindow(hwndFocusBefore)) ::SetFocus(hwndFocusBefore);
      break;
  }
}

CString CTKDockingPaneWindowSelect::GetItemCaption(const CItem* pItem) const {
  if (pItem->pPane) return pItem->pPane->GetTitle();
  if (CDocument* pDocument = ActiveDocumentOf(pItem->hWnd)) return pDocument->GetTitle();
  return CTKDrawHelpers::GetWindowTextDefault(pItem->hWnd);
}

// Gives the registered file type name from the document's template. Panes, and windows without a
// document or template, get an empty text.
CString CTKDockingPaneWindowSelect::GetItemDescription(const CItem* pItem) const {
  CString text;
  if (pItem->pPane) return text;
  if (CDocument* pDocument = ActiveDocumentOf(pItem->hWnd))
    if (CDocTemplate* pTemplate = pDocument->GetDocTemplate())
      pTemplate->GetDocString(text, CDocTemplate::regFileTypeName);
  return text;
}

CString CTKDockingPaneWindowSelect::GetItemPath(const CItem* pItem) const {
  if (pItem->pPane) return CString();
  if (CDocument* pDocument = ActiveDocumentOf(pItem->hWnd)) return pDocument->GetPathName();
  return CString();
}

// ---- keys and mouse ----

void CTKDockingPaneWindowSelect::Select(CItem* pItem) {
  if (pItem == m_pSelected) return;
  m_pSelected = pItem;
  // No erasing is needed, as Draw repaints the whole client area.
  Invalidate(FALSE);
}

void CTKDockingPaneWindowSelect::OnKeyPress(UINT nChar) { OnKeyDown(nChar); }

void CTKDockingPaneWindowSelect::MoveColumn(BOOL bNext) {
  const int nColumns = static_cast<int>(m_arrColumns.size());
  if (nColumns < 2 || !m_pSelected) return;
  // Going nColumns - 1 columns forward equals one back, so both directions wrap without a negative
  // remainder: from column 0 of 3, back gives 2.
  const int nColumn = (m_pSelected->nColumn + (bNext ? 1 : nColumns - 1)) % nColumns;
  const CColumn& column = m_arrColumns[static_cast<size_t>(nColumn)];
  // Keeps the row, or takes the last item of a shorter column: from row 6 into a column with
  // indices 8 to 10, min(14, 10) gives 10.
  const int nIndex = std::min(column.nFirst + m_pSelected->nRow, column.nLast);
  Select(m_arrItems[static_cast<size_t>(nIndex)].get());
}

void CTKDockingPaneWindowSelect::OnKeyDown(UINT nChar) {
  const int nCount = static_cast<int>(m_arrItems.size());
  if (nCount == 0) return;
  const int nLast = nCount - 1;
  const int nSel = m_pSelected ? m_pSelected->nIndex : -1;
  const bool bShift = ::GetKeyState(VK_SHIFT) < 0;
  auto item = [&](int nIndex) { return m_arrItems[static_cast<size_t>(nIndex)].get(); };
  switch (nChar) {
    // Tab stays within the panes or within the documents, while Up and Down run through the whole
    // list. With 3 panes and 4 documents, Tab goes from 2 to 0 and from 6 to 3, and Shift+Tab from
    // 3 to 6.
    case VK_TAB: {
      int nNew = 0;
      if (!bShift) {
        if (nSel < 0) nNew = 0;
        else if (nSel < m_nPaneCount) nNew = nSel == m_nPaneCount - 1 ? 0 : nSel + 1;
        else nNew = nSel == nLast ? (m_nFirstDocument < nCount ? m_nFirstDocument : 0) : nSel + 1;
      } else {
        if (nSel < 0) nNew = nLast;
        else if (nSel < m_nPaneCount) nNew = nSel == 0 ? m_nPaneCount - 1 : nSel - 1;
        else nNew = nSel == m_nFirstDocument ? nLast : nSel - 1;
      }
      Select(item(nNew));
      return;
    }
    case VK_UP:
      // No selection (-1) and the first item both lead to the last one.
      Select(item(nSel <= 0 ? nLast : nSel - 1));
      return;
    case VK_DOWN:
      Select(item(nSel < 0 || nSel == nLast ? 0 : nSel + 1));
      return;
    case VK_LEFT:
    case VK_RIGHT: {
      // A right-to-left layout mirrors the columns, so there the left arrow leads to the next one.
      const bool bRight = (nChar == VK_RIGHT) != (m_pManager && m_pManager->IsLayoutRTL());
      MoveColumn(bRight);
      return;
    }
    // The modifiers held for the chooser repeat while held: they neither
    // move nor accept.
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
      return;
    default:
      EndModalLoop(IDOK);
  }
}

// Returns null between rows too, because they are 1 px apart.
CTKDockingPaneWindowSelect::CItem* CTKDockingPaneWindowSelect::HitTest(CPoint point) const {
  for (const auto& pItem : m_arrItems)
    if (pItem->rc.PtInRect(point)) return pItem.get();
  return nullptr;
}

void CTKDockingPaneWindowSelect::OnMouseMove(CPoint point) {
  ::SetCursor(HitTest(point) ? m_hHandCursor : m_hArrowCursor);
}

void CTKDockingPaneWindowSelect::OnLButtonDown(CPoint point) {
  CRect rcClient;
  GetClientRect(&rcClient);
  if (!rcClient.PtInRect(point)) {
    EndModalLoop(IDCANCEL);
    return;
  }
  if (CItem* pItem = HitTest(point)) Select(pItem);
}

void CTKDockingPaneWindowSelect::OnLButtonUp(CPoint point) {
  // Accepts on release, so the button can go down on one item and come up on another. A release
  // off the items leaves the chooser open.
  if (CItem* pItem = HitTest(point)) {
    Select(pItem);
    EndModalLoop(IDOK);
  }
}

LRESULT CTKDockingPaneWindowSelect::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // These macros keep the sign, which captured clicks to the left of or above the window need.
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, since Draw fills it in the buffer; erasing here would
      // cause flicker.
      return 1;
    case WM_KEYDOWN:
    // Keys arrive as system keys while Alt is held. Returning 0 keeps them from the default
    // handling, such as opening a menu.
    case WM_SYSKEYDOWN:
      OnKeyDown(static_cast<UINT>(wParam));
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // Letting go of Ctrl accepts the selection, so the user can hold it while stepping through
      // the list.
      if (wParam == VK_CONTROL && ContinueModal()) EndModalLoop(IDOK);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(point);
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(point);
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(point);
      return 0;
    case WM_KILLFOCUS:
    case WM_CAPTURECHANGED:
      // Losing the focus or the capture cancels. DoModal's own clean-up raises these messages as
      // well, but by then the loop has ended and the test skips them.
      if (ContinueModal()) EndModalLoop(IDCANCEL);
      break;
    default:
      break;
  }
  return CMiniFrameWnd::WindowProc(message, wParam, lParam);
}

// ---- painting ----

void CTKDockingPaneWindowSelect::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  if (rc.IsRectEmpty()) return;
  CTKBufferDC buffer(dc.GetSafeHdc(), rc);
  Draw(&buffer, rc);
}

void CTKDockingPaneWindowSelect::Draw(CDC* pDC, const CRect& rcClient) {
  CTKDockingPanePaintManager* pPaintManager = m_pManager ? m_pManager->GetPaintManager() : nullptr;
  // Once OnManagerGone has run there is no colour table left to paint with.
  if (!pPaintManager) return;
  pDC->FillSolidRect(rcClient, ::GetSysColor(COLOR_BTNFACE));
  pDC->Draw3dRect(rcClient, pPaintManager->GetColor(kColorFrame), pPaintManager->GetColor(kColorFrame));
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(pPaintManager->GetColor(kColorText));

  CFont* pOldFont = pDC->SelectObject(&m_fntBold);
  const int nTitleBottom = m_nRowHeight + kTitleBandExtra;
  const int nSecondLeft = kFirstColumnX + kColumnPitch + 1;
  // The panes' title stands over the first column and the files' over the second, which stays
  // untitled when only panes are listed.
  if (m_nPaneCount > 0) {
    CRect rcTitle(kFirstColumnX, 0, kFirstColumnX + kItemWidth, nTitleBottom);
    pDC->DrawText(m_strToolWindows, rcTitle, kLineFormat);
    if (!m_bPanesOnly) {
      rcTitle = CRect(nSecondLeft, 0, nSecondLeft + kItemWidth, nTitleBottom);
      pDC->DrawText(m_strFiles, rcTitle, kLineFormat);
    }
  } else {
    CRect rcTitle(kFirstColumnX, 0, kFirstColumnX + kColumnPitch + kItemWidth - 3, nTitleBottom);
    pDC->DrawText(m_strFiles, rcTitle, kLineFormat);
  }

  pDC->SelectObject(&m_fntNormal);
  for (const auto& pItem : m_arrItems) DrawItem(pDC, pItem.get());

  // The detail box and the selected item's caption, description and path.
  const CRect rcDetail(kDetailInset, rcClient.bottom - kDetailTop, rcClient.right - kDetailInset,
                       rcClient.bottom - kDetailBottom);
  pDC->Draw3dRect(rcDetail, pPaintManager->GetColor(kColorFrame), pPaintManager->GetColor(kColorFrame));
  if (m_pSelected) {
    CRect rcText(rcDetail);
    rcText.DeflateRect(kDetailTextInsetX, kDetailTextInsetY);
    // The box is 90 px high, less 13 px at the top and bottom, which leaves 64 px and gives three
    // lines of 21 px.
    const int nLine = rcText.Height() / 3;
    CRect rcLine(rcText.left, rcText.top, rcText.right, rcText.top + nLine);
    pDC->SelectObject(&m_fntBold);
    pDC->DrawText(GetItemCaption(m_pSelected), rcLine, kLineFormat | DT_END_ELLIPSIS);
    pDC->SelectObject(&m_fntNormal);
    rcLine.OffsetRect(0, nLine);
    pDC->DrawText(GetItemDescription(m_pSelected), rcLine, kLineFormat | DT_END_ELLIPSIS);
    rcLine.OffsetRect(0, nLine);
    // Shortens a long path in the middle, so the file name at its end stays readable.
    pDC->DrawText(GetItemPath(m_pSelected), rcLine, kLineFormat | DT_PATH_ELLIPSIS);
  }
  pDC->SelectObject(pOldFont);
}

void CTKDockingPaneWindowSelect::DrawItem(CDC* pDC, const CItem* pItem) {
  // m_pManager needs no test here, because Draw returns early without it.
  CTKDockingPanePaintManager* pPaintManager = m_pManager->GetPaintManager();
  if (pItem == m_pSelected) {
    pDC->FillSolidRect(pItem->rc, pPaintManager->GetColor(kColorSelectedFill));
    pDC->Draw3dRect(pItem->rc, pPaintManager->GetColor(kColorFrame), pPaintManager->GetColor(kColorFrame));
  }
  const CSize szIcon = GetIconSize();
  // Centres the icon in the row: 16 px in a row of 20 starts 2 px below the top.
  const CPoint ptIcon(pItem->rc.left + kIconInset, pItem->rc.top + (pItem->rc.Height() - szIcon.cy) / 2);
  DrawItemIcon(pDC, pItem, ptIcon, szIcon);
  CRect rcText(ptIcon.x + szIcon.cx + kCaptionAfterIcon, pItem->rc.top, pItem->rc.right, pItem->rc.bottom);
  pDC->DrawText(GetItemCaption(pItem), rcText, kLineFormat | DT_END_ELLIPSIS);
}

void CTKDockingPaneWindowSelect::DrawItemIcon(CDC* pDC, const CItem* pItem, CPoint pt, CSize szIcon) {
  if (pItem->pPane) {
    if (CTKImageManagerIcon* pIcon = pItem->pPane->GetIcon(szIcon.cx))
      pIcon->Draw(pDC, pt, pIcon->GetNormalImage(), szIcon);
    // Leaves even if the pane has no icon, because pane items have no window handle to ask for
    // one.
    return;
  }
  if (HICON hIcon = WindowIcon(pItem->hWnd))
    ::DrawIconEx(pDC->GetSafeHdc(), pt.x, pt.y, hIcon, szIcon.cx, szIcon.cy, 0, nullptr, DI_NORMAL);
}
