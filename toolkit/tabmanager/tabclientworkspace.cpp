// The tab client's rows: a workspace forwards its look, texts and clicks to
// the client; the single workspace is the window of the single mode's row;
// the active-files button lists the open children in a popup.
#include <atomic>

#include "platform/framework/afxframe.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controllists.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/common/tooltipcontext.h"
#include "toolkit/tabmanager/tabclientwnd.h"
#include "toolkit/themes/paintmanager.h"

using CWorkspace = CTKTabClientWnd::CWorkspace;

// ---- the workspace -------------------------------------------------------------------------------------------

CTKTabPaintManager* CWorkspace::GetPaintManager() const {
  // Every row of one client shares the client's look. It is null as long as no client is set, so
  // the drawing code tests it before use.
  return m_pTabClientWnd ? m_pTabClientWnd->GetPaintManager() : nullptr;
}

void CWorkspace::Reposition() {
  // A row never places itself: the request goes up to the client, which has the frame lay out
  // again.
  if (m_pTabClientWnd) m_pTabClientWnd->Reposition();
}

HICON CWorkspace::GetItemIcon(const CTKTabManagerItem* pItem) const {
  return m_pTabClientWnd ? m_pTabClientWnd->GetItemIcon(pItem) : nullptr;
}

COLORREF CWorkspace::GetItemColor(const CTKTabManagerItem* pItem) const {
  // The value -1 means the client has no colour to give, and the base class then decides. A
  // returned 0 is not -1, so it is passed on as it is.
  const COLORREF clr = m_pTabClientWnd ? m_pTabClientWnd->GetItemColor(pItem) : static_cast<COLORREF>(-1);
  return clr == static_cast<COLORREF>(-1) ? CTKTabManager::GetItemColor(pItem) : clr;
}

CString CWorkspace::GetItemTooltip(const CTKTabManagerItem* pItem) const {
  return m_pTabClientWnd ? m_pTabClientWnd->GetItemTooltip(pItem) : CTKTabManager::GetItemTooltip(pItem);
}

BOOL CWorkspace::IsAllowReorder() const { return m_pTabClientWnd && m_pTabClientWnd->m_bAllowReorder; }

BOOL CWorkspace::IsDrawStaticFrame() const {
  // Single mode only: in group mode the test stops before the look is read.
  return m_pTabClientWnd && !m_pTabClientWnd->IsGroupMode() && GetPaintManager()->m_bStaticFrame;
}

CTKMarkupContext* CWorkspace::GetMarkupContext() const { return CTKTabManager::GetMarkupContext(); }

// In group mode the client draws the rows itself, so its window is the row's window. The single
// row overrides this with its own.
HWND CWorkspace::GetWindow() const { return m_pTabClientWnd ? m_pTabClientWnd->GetSafeHwnd() : nullptr; }

void CWorkspace::RedrawControl(const RECT* lpRect, BOOL) {
  // While the client holds this lock nothing is invalidated, so whoever sets it has to see to the
  // repaint afterwards. A null rectangle invalidates the whole window, which in group mode means
  // the other groups' rows as well.
  if (!m_pTabClientWnd || m_pTabClientWnd->m_bLockReposition) return;
  if (HWND hWnd = GetWindow()) ::InvalidateRect(hWnd, lpRect, FALSE);
}

namespace {

// The icon of a window that offers none.
HICON FallbackIcon() { return ::LoadIconW(nullptr, IDI_WINLOGO); }

// Whether there is a system icon to fall back on: once there is one it is
// kept, so measuring need not ask for it for every tab of every layout.
BOOL HasFallbackIcon() {
  // Only success is remembered; a failed lookup is tried again on the next call. Relaxed order is
  // enough because the flag guards no other data: at worst two threads both ask for the icon.
  static std::atomic<bool> bFound{false};
  if (bFound.load(std::memory_order_relaxed)) return TRUE;
  if (!FallbackIcon()) return FALSE;
  bFound.store(true, std::memory_order_relaxed);
  return TRUE;
}

}  // namespace

BOOL CWorkspace::DrawIcon(CDC* pDC, CPoint pt, CTKTabManagerItem* pItem, BOOL bDraw, CSize* pszIcon) {
  // Without an item the question is only whether this row shows icons at all.
  if (!pItem) return GetPaintManager() && GetPaintManager()->m_bShowIcons;
  CTKTabPaintManager* pLook = GetPaintManager();
  if (pItem == m_pPlaceholder) {
    // The placeholder has no window to ask, so its picture is that of its command in the command
    // bars' images. This branch comes before the m_bShowIcons test, so the placeholder keeps its
    // picture even when the look shows no icons.
    CTKCommandBars* pCommandBars = m_pTabClientWnd ? m_pTabClientWnd->GetCommandBars() : nullptr;
    CTKImageManager* pImages = pCommandBars ? pCommandBars->GetImageManager() : nullptr;
    CTKImageManagerIcon* pIcon =
        pImages ? pImages->LookupIcon(m_pTabClientWnd->m_nPlaceholderCommand, 16) : nullptr;
    if (!pIcon) return FALSE;
    if (bDraw) pItem->DrawImage(pDC, CRect(pt, pszIcon ? *pszIcon : CSize(16, 16)), pIcon);
    return TRUE;
  }
  if (!pLook || !pLook->m_bShowIcons) return FALSE;
  // An image index of 0 or more goes before the window's icon. When that image is missing the tab
  // has no icon; there is no falling back to the window's.
  if (pItem->GetImageIndex() >= 0) {
    // A look was found above and it comes from the client, so the client is known to be set here.
    CTKCommandBars* pCommandBars = m_pTabClientWnd->GetCommandBars();
    CTKImageManager* pImages = pCommandBars ? pCommandBars->GetImageManager() : CTKImageManager::GetDefault();
    CTKImageManagerIcon* pIcon = pImages ? pImages->LookupIcon(static_cast<UINT>(pItem->GetImageIndex()), 16) : nullptr;
    if (!pIcon) return FALSE;
    if (bDraw && pDC) pItem->DrawImage(pDC, CRect(pt, pszIcon ? *pszIcon : CSize(16, 16)), pIcon);
    return TRUE;
  }
  // Measuring needs only whether there is an icon: a live window always
  // has one (its own, its class's, or the system's), so the window need
  // not be asked for it on every layout.
  if (!bDraw && ::IsWindow(pItem->GetHandle()) && HasFallbackIcon()) return TRUE;
  // Reached when drawing, or when measuring a tab whose window is gone or when there is no system
  // icon.
  const HICON hIcon = GetItemIcon(pItem);
  if (!hIcon) return FALSE;
  if (bDraw && pDC) {
    const CSize sz = pszIcon ? *pszIcon : CSize(16, 16);
    ::DrawIconEx(pDC->GetSafeHdc(), pt.x, pt.y, hIcon, sz.cx, sz.cy, 0, nullptr, DI_NORMAL);
  }
  return TRUE;
}

void CWorkspace::OnItemClick(CTKTabManagerItem* pItem) {
  if (!m_pTabClientWnd || !pItem) return;
  if (pItem == m_pPlaceholder) {
    // A click on the placeholder runs its command in the client's parent and leaves the selection
    // as it was.
    if (CWnd* pFrame = m_pTabClientWnd->GetParent())
      pFrame->SendMessage(WM_COMMAND, m_pTabClientWnd->m_nPlaceholderCommand, 0);
    return;
  }
  // Only the handle is used after the activation, because the child's handlers run during it and
  // may remove the item.
  const HWND hChild = pItem->GetHandle();
  if (!::IsWindow(hChild)) return;
  // The row shows the choice at once; the idle update keeps it in step.
  CTKTabManager::OnItemClick(pItem);
  m_pTabClientWnd->ActivateChild(CWnd::FromHandle(hChild));
  // The focus moves only if it is not in the child yet, so a control that got it during the
  // activation keeps it.
  const HWND hFocus = ::GetFocus();
  BOOL bInside = FALSE;
  for (HWND h = hFocus; h && !bInside; h = ::GetParent(h)) bInside = h == hChild;
  // GetParent returns an owner only for windows with the popup style. This catches another
  // top-level window that has the focus and is owned directly by the child.
  if (!bInside && hFocus && ::GetWindow(hFocus, GW_OWNER) == hChild) bInside = TRUE;
  // Tested again because the activation may have closed the child.
  if (!bInside && ::IsWindow(hChild)) ::SetFocus(hChild);
}

void CWorkspace::SetSelectedItem(CTKTabManagerItem* pItem) {
  if (pItem && pItem == m_pPlaceholder) {
    // The placeholder stands for no child and cannot be the selection, so the tab before it is
    // taken. With no tab before it the selection stays unchanged.
    pItem = GetItem(pItem->GetIndex() - 1);
    if (!pItem) return;
  }
  CTKTabManager::SetSelectedItem(pItem);
}

void CWorkspace::TrackReorder(HWND hWnd, CPoint pt, CTKTabManagerItem* pItem) {
  if (m_pTabClientWnd && m_pTabClientWnd->IsGroupMode()) {
    // In group mode the client runs the whole drag, since a tab may end up in another group.
    m_pTabClientWnd->TrackGroupDrag(this, hWnd, pItem);
    return;
  }
  // In the single row the placeholder cannot be dragged, so the press counts as a click.
  if (pItem == m_pPlaceholder) {
    OnItemClick(pItem);
    return;
  }
  CTKTabManager::TrackReorder(hWnd, pt, pItem);
}

void CWorkspace::OnNavigateButtonClick(CTKTabManagerNavigateButton* pButton) {
  if (pButton->GetID() != TKNavigateButtonId::Close || !m_pTabClientWnd) {
    CTKTabManager::OnNavigateButtonClick(pButton);
    return;
  }
  // A close button on a tab carries that tab; the header's has none and means the selected one.
  CTKTabManagerItem* pItem = pButton->GetItem() ? pButton->GetItem() : GetSelectedItem();
  if (!pItem || pItem == m_pPlaceholder) return;
  const HWND hChild = pItem->GetHandle();
  // Posted before the close is sent, because closing the last child can take the row away. After
  // the send nothing of this object is touched.
  m_pTabClientWnd->PostMessage(WM_IDLEUPDATECMDUI, 0, 0);
  if (::IsWindow(hChild)) ::SendMessageW(hChild, WM_CLOSE, 0, 0);
}

// While some window holds the mouse lock, the row's mouse tracking rests; the tooltips of the
// single row follow the same lock.
BOOL CWorkspace::IsTrackingSuspended() const { return GetMouseManager()->IsMouseLocked(nullptr); }

BOOL CWorkspace::DrawParentBackground(CDC* pDC, const CRect& rc) {
  // The Visual Studio 2008 bars paint the header with their own gradient
  // across the frame's width, at least half the screen's.
  constexpr TKPaintTheme kVisualStudio2008 = TKPaintTheme::VisualStudio2008;
  // Before a look has been set the optional is empty and compares unequal, so this also returns
  // FALSE then. FALSE tells the caller that nothing was painted.
  if (!m_pTabClientWnd || m_pTabClientWnd->GetLastTheme() != kVisualStudio2008) return FALSE;
  // The current look counts only without command bars. With them theirs replaces it, even if the
  // cast yields null.
  auto* pBarLook = dynamic_cast<CTKPaintManager*>(CTKPaintManager::GetCurrent());
  if (m_pTabClientWnd->GetCommandBars())
    pBarLook = dynamic_cast<CTKPaintManager*>(m_pTabClientWnd->GetCommandBars()->GetPaintManager());
  if (!pBarLook || pBarLook->GetThemeNumber() != kVisualStudio2008) return FALSE;
  CRect rcFrame;
  if (CWnd* pFrame = m_pTabClientWnd->GetFrame()) pFrame->GetWindowRect(&rcFrame);
  // With a frame 800 wide on a screen of 1920 the gradient spans 960. It is laid out over that
  // width but clipped to rc, so a narrow header shows just the left part of it.
  const int nWidth = std::max(rcFrame.Width(), ::GetSystemMetrics(SM_CXSCREEN) / 2);
  CRect rcGradient(rc.left, rc.top, rc.left + nWidth, rc.bottom);
  pBarLook->GradientFillClipped(pDC, rcGradient, pBarLook->GetColor(COLOR_3DHIGHLIGHT), pBarLook->GetColor(COLOR_3DFACE),
                                TRUE, rc);
  return TRUE;
}

void CWorkspace::AddPlaceholder() {
  // A row has at most one placeholder. It is appended last, and InsertItem keeps the children in
  // front of it.
  if (m_pPlaceholder) return;
  m_pPlaceholder = AddItem(GetItemCount());
  m_pPlaceholder->SetClosable(FALSE);
  m_pPlaceholder->GetNavigateButtons().RemoveAll();
}

CTKRefPtr<CTKTabManagerItem> CWorkspace::DetachItem(CTKTabManagerItem* pItem) {
  // Null or an item of another row gives -1, and the caller gets a null reference with this row
  // unchanged.
  const int nIndex = pItem && Contains(pItem) ? pItem->GetIndex() : -1;
  if (nIndex < 0) return nullptr;
  CTKRefPtr kept(pItem);  // DeleteItem lets go of the row's reference
  DeleteItem(nIndex);
  return kept;
}

void CWorkspace::InsertItem(CTKRefPtr<CTKTabManagerItem> pItem) {
  // Read now, because pItem is empty after the Detach below.
  const COLORREF clr = pItem->GetColor();
  // The item's own close button belonged to its old row.
  pItem->GetNavigateButtons().RemoveAll();
  // With three children and the placeholder at index 3, the new tab goes in at 3 and the
  // placeholder moves to 4.
  const int nIndex = m_pPlaceholder ? m_pPlaceholder->GetIndex() : GetItemCount();
  CTKTabManagerItem* pAdded = AddItem(nIndex, pItem.Detach());  // the row takes the reference over
  pAdded->SetColor(clr);
}

// ---- the single mode's window ----------------------------------------------------------------------------

CTKTabClientWnd::CSingleWorkspace::~CSingleWorkspace() {
  // The window must go here: in the base destructors this class's WindowProc would no longer be
  // the one called.
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CTKTabClientWnd::CSingleWorkspace::PreTranslateMessage(MSG* pMsg) {
  // The frame is offered each button press before the row acts on it, and a nonzero answer
  // consumes the press. Releases and moves are not offered. The position in lParam is in the row's
  // client coordinates.
  if (m_pTabClientWnd && m_pTabClientWnd->GetFrame() &&
      (pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONDBLCLK || pMsg->message == WM_RBUTTONDOWN ||
       pMsg->message == WM_RBUTTONDBLCLK || pMsg->message == WM_MBUTTONDOWN || pMsg->message == WM_MBUTTONDBLCLK) &&
      m_pTabClientWnd->GetFrame()->SendMessage(TK_WM_TABCLIENT_MOUSEPRESS, pMsg->message, pMsg->lParam))
    return TRUE;
  return CWnd::PreTranslateMessage(pMsg);
}

INT_PTR CTKTabClientWnd::CSingleWorkspace::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  // With the mouse locked, -1 reports that no tool is under the point, so no tooltip appears.
  if (GetMouseManager()->IsMouseLocked(nullptr)) return -1;
  return const_cast<CSingleWorkspace*>(this)->PerformToolHitTest(m_hWnd, point, pTI);
}

LRESULT CTKTabClientWnd::CSingleWorkspace::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The tooltips see the message before the switch, since most cases return without reaching the
  // base class.
  if (m_pTabClientWnd && m_pTabClientWnd->GetToolTipContext()) {
    MSG msg{m_hWnd, message, wParam, lParam, 0, {0, 0}};
    m_pTabClientWnd->GetToolTipContext()->FilterToolTipMessage(this, &msg);
  }
  // Computed for every message but meaningful only for the mouse cases that use it.
  const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_PAINT: {
      CPaintDC dc(this);
      CRect rc;
      CWnd::GetClientRect(&rc);
      CTKBufferDC buffer(dc.GetSafeHdc(), rc);
      if (CTKTabPaintManager* pLook = GetPaintManager()) pLook->DrawTabControl(this, &buffer, rc);
      return 0;
    }
    // The caller supplies the device context in wParam, so there is no BeginPaint and the row is
    // drawn straight into it.
    case WM_PRINTCLIENT: {
      CRect rc;
      CWnd::GetClientRect(&rc);
      if (CTKTabPaintManager* pLook = GetPaintManager())
        pLook->DrawTabControl(this, CDC::FromHandle(reinterpret_cast<HDC>(wParam)), rc);
      return 0;
    }
    case WM_ERASEBKGND:
      // WM_PAINT covers the whole client area, so erasing first would only flicker.
      return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Set before the click is handled, because the click may activate a child or run a drag
      // before it returns.
      if (m_pTabClientWnd) m_pTabClientWnd->m_bMouseDown = TRUE;
      PerformClick(m_hWnd, pt, FALSE);
      return 0;
    case WM_MOUSEMOVE:
      PerformMouseMove(m_hWnd, pt);
      return 0;
    case WM_MOUSELEAVE:
      // The point (-1, -1) lies outside the client area, so no tab stays highlighted.
      PerformMouseMove(m_hWnd, CPoint(-1, -1));
      return 0;
    case WM_RBUTTONDOWN:
      // Only the press stops here. The release still reaches the default handling, which turns it
      // into WM_CONTEXTMENU.
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the active-files button --------------------------------------------------------------------------------

CTKTabClientWnd::CNavigateButtonActiveFiles::CNavigateButtonActiveFiles(CTKTabManager* pManager,
                                                                         CTKTabClientWnd* pClient)
    : CTKTabManagerNavigateButton(pManager, TKNavigateButtonId::ActiveFiles, TKNavigateButtonFlags::Never),
      m_pClient(pClient) {
  m_strToolTip.LoadString(TK_IDS_TAB_ACTIVEFILES);
}

void CTKTabClientWnd::CNavigateButtonActiveFiles::DrawGlyph(CDC* pDC, const CRect& rc, BOOL bFill) {
  // A small triangle pointing down under a bar: the list opens below.
  const CPoint c = rc.CenterPoint();
  // The glyph takes the text colour of the device context, so the caller selects that first.
  const COLORREF clr = pDC->GetTextColor();
  pDC->FillSolidRect(c.x - 4, c.y - 3, 9, 1, clr);
  // The rows are 7, 5, 3 and 1 pixels wide, each starting one pixel further right, which gives the
  // point at the bottom. Unfilled, the first row and the tip are still drawn whole.
  for (int i = 0; i < 4; ++i) {
    const int nLeft = c.x - 3 + i;
    const int nWidth = 7 - 2 * i;
    if (bFill || i == 0 || nWidth <= 1)
      pDC->FillSolidRect(nLeft, c.y - 1 + i, nWidth, 1, clr);
    else {
      // Outline only: for i = 1 the row is 5 wide, so the pixels at c.x - 2 and c.x + 2 are set.
      pDC->SetPixel(nLeft, c.y - 1 + i, clr);
      pDC->SetPixel(nLeft + nWidth - 1, c.y - 1 + i, clr);
    }
  }
}

void CTKTabClientWnd::CNavigateButtonActiveFiles::OnExecute(BOOL bRepeat) {
  // The list opens once the press is over, so that the release does not
  // close it again.
  if (bRepeat) return;
  // The cast requires that this button is only ever created for a CWorkspace.
  const HWND hWnd = static_cast<CWorkspace*>(m_pManager)->GetWindow();
  CTKCommandBars* pCommandBars = m_pClient->GetCommandBars();
  if (!hWnd || !pCommandBars || pCommandBars->IsCustomizeMode() || !m_bEnabled) return;
  // Copied to locals because this button may be destroyed while the popup runs; its members may
  // not be read after that until the row is found again.
  CTKTabManager* pManager = m_pManager;
  CTKTabClientWnd* pClient = m_pClient;
  m_bPressed = TRUE;
  pManager->RedrawControl(nullptr, FALSE);

  auto pPopup = CTKRefPtr<CTKPopupBar>::Adopt(CTKPopupBar::CreatePopupBar(pCommandBars));
  auto* pImages = new CTKImageManager();
  const HWND hActive = reinterpret_cast<HWND>(m_pClient->SendMessage(WM_MDIGETACTIVE, 0, 0));
  // Tabs may go while the popup runs: keep the windows, not the items.
  CArray<HWND, HWND> windows;
  HICON hLastIcon = nullptr;
  UINT nLastImage = 0;
  for (int i = 0; i < pManager->GetItemCount(); ++i) {
    CTKTabManagerItem* pItem = pManager->GetItem(i);
    const HWND hChild = pItem->GetHandle();
    // The placeholder has no window and is left out of the list.
    if (!hChild) continue;
    windows.Add(hChild);
    // Ids start at 1, as TrackPopupMenu returns 0 for no choice. The third child gets id 3 and is
    // found again as windows[2].
    const int nId = static_cast<int>(windows.GetSize());
    CTKControl* pControl = pPopup->GetControls()->AddByType(TKControlType::Button, nId);
    // The window stays in the array even without a control, so the later ids still match their
    // places.
    if (!pControl) continue;
    pControl->SetCaption(FormatNumberedMenuText(pItem->GetCaption(), nId));
    pControl->SetFlags(pControl->GetFlags() | kTKControlFlagManualUpdate);
    if (HICON hIcon = m_pClient->GetItemIcon(pItem)) {
      // Consecutive equal icons share one image.
      if (hIcon != hLastIcon) {
        // If children 1 and 2 share an icon and 3 has another, images 1 and 3 are stored and child
        // 2 uses image 1. Only the previous icon is compared, so an order of A, B, A stores three.
        pImages->SetIcon(hIcon, static_cast<UINT>(nId), CSize(16, 16));
        hLastIcon = hIcon;
        nLastImage = static_cast<UINT>(nId);
      }
      pControl->SetIconId(static_cast<int>(nLastImage));
    }
    if (hChild == hActive) pControl->SetChecked(TRUE);
  }
  pPopup->SetImageManager(pImages);

  CPoint ptMenu(m_rcButton.left, m_rcButton.bottom);
  ::ClientToScreen(hWnd, &ptMenu);
  CWnd* pOwner = m_pClient->GetFrame();
  // TPM_RETURNCMD gives the choice back as the result, so these small ids are not sent to the
  // frame as commands.
  const int nChoice = CTKCommandBars::TrackPopupMenu(pPopup.Get(), TPM_RETURNCMD, ptMenu.x, ptMenu.y, pOwner);
  pPopup.Reset();
  // The row (and this button with it) goes when its last child closed
  // while the popup ran.
  if (pClient->FindIndex(pManager) >= 0) {
    // The button's own field may be written only here, where the client still knows the row.
    m_bPressed = FALSE;
    pManager->RedrawControl(nullptr, FALSE);
  }
  // The chosen child may have closed while the list was open, so its handle is tested before use.
  if (nChoice > 0 && nChoice <= windows.GetSize() && ::IsWindow(windows[nChoice - 1]))
    pClient->ActivateChild(CWnd::FromHandle(windows[nChoice - 1]));
}
