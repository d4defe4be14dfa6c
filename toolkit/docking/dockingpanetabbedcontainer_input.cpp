// The tabbed container's window: painting through the look, and the mouse
// on the caption, its buttons and the tabs.
#include "platform/framework/afxmsg.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

BEGIN_MESSAGE_MAP(CTKDockingPaneTabbedContainer, CWnd)
ON_WM_PAINT()
ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_CAPTURECHANGED()
ON_WM_SETFOCUS()
ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
END_MESSAGE_MAP()

void CTKDockingPaneTabbedContainer::OnPaint() {
  PAINTSTRUCT ps;
  CDC* pDC = BeginPaint(&ps);
  CRect rc;
  GetClientRect(&rc);
  // Drawn off screen: caption, tabs and border appear in one piece.
  CDC dcMem;
  dcMem.CreateCompatibleDC(pDC);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(pDC, rc.Width(), rc.Height());
  CBitmap* pOld = dcMem.SelectObject(&bmp);
  if (CTKDockingPanePaintManager* pPaintManager = CTKDockingPaneBase::GetPaintManager())
    pPaintManager->DrawPane(&dcMem, this, rc);
  pDC->BitBlt(0, 0, rc.Width(), rc.Height(), &dcMem, 0, 0, SRCCOPY);
  dcMem.SelectObject(pOld);
  EndPaint(&ps);
}

LRESULT CTKDockingPaneTabbedContainer::OnPrintClient(WPARAM wParam, LPARAM) {
  CRect rc;
  GetClientRect(&rc);
  if (CTKDockingPanePaintManager* pPaintManager = CTKDockingPaneBase::GetPaintManager())
    pPaintManager->DrawPane(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), this, rc);
  return 1;
}

BOOL CTKDockingPaneTabbedContainer::OnEraseBkgnd(CDC*) { return TRUE; }

void CTKDockingPaneTabbedContainer::OnLButtonDown(UINT, CPoint point) {
  for (CTKDockingPaneCaptionButton* pButton : m_arrCaptionButtons) {
    if (!pButton->PtInRect(point) || !IsCaptionButtonVisible(pButton)) continue;
    ::SetFocus(m_hWnd);
    if (pButton->TrackClick(m_hWnd, point) && m_pSelectedPane) OnCaptionButtonClick(pButton);
    return;
  }
  const int hit = HitTest(point);
  if (hit == kTKDockingPaneHitCaption) {
    if (!IsHidden()) {
      CPoint pt = point;
      ClientToScreen(&pt);
      OnCaptionLButtonDown(pt);
    }
    return;
  }
  if (hit >= 0) {
    CTKTabManagerItem* pItem = GetItem(hit);
    auto* pPane = pItem ? reinterpret_cast<CTKDockingPane*>(pItem->GetData()) : nullptr;
    if (pPane) SelectPane(pPane, TRUE, FALSE);
    return;
  }
  ::SetFocus(m_hWnd);
}

void CTKDockingPaneTabbedContainer::OnLButtonUp(UINT, CPoint) { EndTabDrag(); }

void CTKDockingPaneTabbedContainer::OnLButtonDblClk(UINT, CPoint) {}

void CTKDockingPaneTabbedContainer::OnRButtonDown(UINT, CPoint point) {
  const int hit = HitTest(point);
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (hit >= 0) {
    CTKTabManagerItem* pItem = GetItem(hit);
    if (auto* pPane = pItem ? reinterpret_cast<CTKDockingPane*>(pItem->GetData()) : nullptr) {
      SelectPane(pPane, TRUE, TRUE);
      if (pManager) pManager->RecalcFrameLayout(this, FALSE);
    }
  }
  if (m_pSelectedPane) m_pSelectedPane->SetFocus();
  else ::SetFocus(m_hWnd);
  if (pManager) {
    pManager->SyncActiveCaptions();
    pManager->NotifyOwner(TKDockingPaneNotifyRClick, reinterpret_cast<LPARAM>(static_cast<CTKDockingPaneBase*>(this)));
  }
}

void CTKDockingPaneTabbedContainer::OnRButtonUp(UINT, CPoint point) {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (!pManager) return;
  CTKDockingPane* pPane = m_pSelectedPane;
  const int hit = HitTest(point);
  if (hit >= 0 && GetItem(hit)) pPane = reinterpret_cast<CTKDockingPane*>(GetItem(hit)->GetData());
  TK_DOCKINGPANE_MENU menu{pPane, this, point, RECT{0, 0, 0, 0}};
  ClientToScreen(&menu.pt);
  pManager->NotifyOwner(TKDockingPaneNotifyContextMenu, reinterpret_cast<LPARAM>(&menu));
}

void CTKDockingPaneTabbedContainer::OnMouseMove(UINT, CPoint point) {
  PerformMouseMove(m_hWnd, point);
  for (CTKDockingPaneCaptionButton* pButton : m_arrCaptionButtons) pButton->OnMouseMove(point);
}

void CTKDockingPaneTabbedContainer::OnCaptureChanged(CWnd*) { EndTabDrag(); }

void CTKDockingPaneTabbedContainer::OnSetFocus(CWnd*) {
  if (m_pSelectedPane && m_pSelectedPane->HasChildWindow()) m_pSelectedPane->SetFocus();
}

void CTKDockingPaneTabbedContainer::EndTabDrag() {
  if (!m_pTrackingPane) return;
  m_pTrackingPane = nullptr;
  m_lstRects.clear();
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

LRESULT CTKDockingPaneTabbedContainer::OnHelpHitTest(WPARAM, LPARAM lParam) {
  CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
  CTKDockingPane* pPane = m_pSelectedPane;
  const int hit = HitTest(point);
  if (hit >= 0 && GetItem(hit)) pPane = reinterpret_cast<CTKDockingPane*>(GetItem(hit)->GetData());
  if (!pPane) return 0;
  const DWORD helpId = pPane->GetHelpID();
  return kTKDockingPaneHelpBase + static_cast<LRESULT>(helpId ? helpId : static_cast<DWORD>(pPane->GetID()));
}
