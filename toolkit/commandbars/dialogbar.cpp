/*
 * Sizes and paints a tool bar that hosts one child window under a caption row, and decides which
 * of its edges resize it. CalcBarLayout turns a client size into the bar's size and, in the same
 * pass, creates, hides and places the two caption controls. GetClientMargins is its counterpart:
 * PlaceChildWindow and ResizeToRect subtract those margins to get back to the client size, so the
 * two must agree on borders and caption height. The docked and the floating client size are kept
 * apart. The hosted window is moved on each WM_SIZE and is carried over when the bar gets a new
 * window.
 */
#include "toolkit/commandbars/dialogbar.h"

#include <algorithm>

#include "platform/framework/afxframe.h"
#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/common/propexchangeschema.h"

namespace {

// The caption row's controls are this high; the hide button is square.
constexpr int kCaptionControlSize = 16;
// The length a floating dialog bar is laid out for: no limit.
constexpr int kUnlimitedLength = 32000;
// The band along the window's edges that resizes the bar.
constexpr int kSizingBorder = 3;
// The caption's text keeps this much from the control's left edge and,
// beside the triangle, from its right edge.
constexpr int kCaptionTextInset = 2;
// The triangle starts 13 pixels from the right edge, so 15 leaves two pixels between it and the
// text.
constexpr int kCaptionTriangleRoom = 15;

// Neither control takes the focus, is updated by the idle cycle or can be
// moved by customisation; the caption control carries one more bit, kept
// as it is stored.
constexpr DWORD kCaptionStoredBit = 0x04;
constexpr DWORD kHideButtonFlags = kTKControlFlagSkipFocus | kTKControlFlagManualUpdate | kTKControlFlagNoMovable;
constexpr DWORD kCaptionFlags = kHideButtonFlags | kCaptionStoredBit;

// The glyph of the close cross in the symbol font, at 8 points for 96 dots
// per inch.
constexpr char16_t kCloseGlyph[] = u"r";
constexpr int kGlyphTenthsOfPoint = 80;
constexpr int kReferenceDpi = 96;

// The control's background as its bar draws it, and the text colour on it.
COLORREF DrawControlBackground(CDC* pDC, CTKControl* pControl) {
  CTKBarPaintManager* pPaintManager = pControl->GetPaintManager();
  CTKCommandBar* pBar = pControl->GetParent();
  // Without a look or a parent bar no background is drawn, but the caller still gets a colour it
  // can draw text with.
  if (!pPaintManager || !pBar) return ::GetSysColor(COLOR_BTNTEXT);
  const TKControlStates states = CTKBarPaintManager::GetControlStates(pControl);
  pPaintManager->DrawRectangle(pDC, pControl->GetRect(), states, pBar->GetType(), pBar->GetPosition());
  return pPaintManager->GetRectangleTextColor(states, pBar->GetType(), pBar->GetPosition());
}

}  // namespace

// ---- the caption row's controls ----

CTKDialogBar::CControlButtonHide::CControlButtonHide() { m_dwFlags |= kHideButtonFlags; }

void CTKDialogBar::CControlButtonHide::Draw(CDC* pDC) {
  const COLORREF clrText = DrawControlBackground(pDC, this);
  CFont font;
  const int nDpi = std::max(pDC->GetDeviceCaps(LOGPIXELSX), 1);
  // CreatePointFont scales by the device's resolution, and this division cancels that, so the
  // cross keeps its pixel size inside the fixed 16 pixel button. At 96 dots per inch the request
  // is 80 tenths of a point, at 192 it is 40, and both give a font about 11 pixels high.
  font.CreatePointFont(::MulDiv(kGlyphTenthsOfPoint, kReferenceDpi, nDpi), u"Marlett", pDC);
  CFont* pOldFont = pDC->SelectObject(&font);
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  const COLORREF clrOld = pDC->SetTextColor(clrText);
  CRect rc = GetRect();
  pDC->DrawText(kCloseGlyph, 1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  pDC->SetTextColor(clrOld);
  pDC->SetBkMode(nOldMode);
  // The font is a local object and has to leave the device context before its destructor deletes
  // it, because GDI doesn't delete a selected font properly.
  pDC->SelectObject(pOldFont);
}

void CTKDialogBar::CControlButtonHide::OnExecute() {
  if (CTKCommandBar* pBar = GetParent()) pBar->SetVisible(FALSE);
}

CTKDialogBar::CControlCaptionPopup::CControlCaptionPopup() {
  m_controlType = TKControlType::Popup;
  m_dwFlags |= kCaptionFlags;
}

void CTKDialogBar::CControlCaptionPopup::Draw(CDC* pDC) {
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  CFont* pFont = pPaintManager ? pPaintManager->GetSmCaptionFont() : nullptr;
  CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
  // Only a caption that can open its popup is drawn as a control, with the background its state
  // calls for. Otherwise the text goes straight onto what the bar has already painted.
  const COLORREF clrText = m_bPopupEnabled ? DrawControlBackground(pDC, this) : ::GetSysColor(COLOR_BTNTEXT);
  const CRect rc = GetRect();
  CRect rcText(rc.left + kCaptionTextInset, rc.top,
               rc.right - (m_bPopupEnabled ? kCaptionTriangleRoom : kCaptionTextInset), rc.bottom);
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  const COLORREF clrOld = pDC->SetTextColor(clrText);
  const CString strCaption = GetCaption();
  pDC->DrawText(strCaption, strCaption.GetLength(), &rcText, DT_VCENTER | DT_SINGLELINE);
  pDC->SetTextColor(clrOld);
  pDC->SetBkMode(nOldMode);
  if (pOldFont) pDC->SelectObject(pOldFont);
  if (!m_bPopupEnabled) return;
  // The drop-down triangle, point down.
  const int nMiddle = (rc.top + rc.bottom) / 2;
  // The triangle is 8 pixels wide and 4 high, centred on the row. With a right edge of 200 and a
  // middle of 13 its corners are (187, 11), (195, 11) and the tip (191, 15).
  const POINT triangle[3] = {{rc.right - 13, nMiddle - 2}, {rc.right - 5, nMiddle - 2}, {rc.right - 9, nMiddle + 2}};
  CPen pen(PS_SOLID, 1, clrText);
  CBrush brush(clrText);
  CPen* pOldPen = pDC->SelectObject(&pen);
  CBrush* pOldBrush = pDC->SelectObject(&brush);
  pDC->Polygon(triangle, 3);
  // The old brush and pen go back first, since the local ones are deleted on return and must not
  // be selected then.
  pDC->SelectObject(pOldBrush);
  pDC->SelectObject(pOldPen);
}

BOOL CTKDialogBar::CControlCaptionPopup::SetPopuped(BOOL bPopuped) {
  // A caption without a popup answers as if it had opened one.
  if (bPopuped && !m_bPopupEnabled) return TRUE;
  return CTKControlPopup::SetPopuped(bPopuped);
}

CTKDialogBar::CCaptionPopupBar::CCaptionPopupBar() { m_dwPopupFlags = kTKPopupBelow; }

void CTKDialogBar::CCaptionPopupBar::UpdateLocation() {
  // The base class runs first, because the rectangle, point and flags it may set are replaced
  // below. Without an opening control or a parent bar its result stands.
  CTKPopupBar::UpdateLocation();
  CTKCommandBar* pParentBar = GetParentCommandBar();
  if (!m_pControlPopup || !pParentBar) return;
  // Below the caption and right-aligned with it, however the bar is docked.
  m_rcExclude = m_pControlPopup->GetRect();
  AdjustExcludeRect(m_rcExclude, FALSE);
  if (pParentBar->GetSafeHwnd()) pParentBar->ClientToScreen(&m_rcExclude);
  m_ptPopup = CPoint(m_rcExclude.left, m_rcExclude.bottom);
  m_dwPopupFlags = kTKPopupLeft | kTKPopupBelow;
}

// ---- the bar ----

IMPLEMENT_SERIAL(CTKDialogBar, CTKToolBar, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

BEGIN_MESSAGE_MAP(CTKDialogBar, CTKToolBar)
ON_WM_NCHITTEST()
ON_WM_SIZE()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CTKDialogBar::CTKDialogBar() {
  m_bCustomizable = FALSE;
  m_pPopupBar = CTKRefPtr<CCaptionPopupBar>::Adopt(new CCaptionPopupBar);
}

CTKDialogBar::~CTKDialogBar() = default;

// Asks the look for the size of the gripper, passing FALSE for drawing. The caption font is
// selected first so that the measure is taken with it. A bar without a window measures on the
// screen's device context, which lets the layout run before the window is made.
CSize CTKDialogBar::MeasureCaption() {
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  if (!pPaintManager) return CSize(0, 0);
  CClientDC dc(GetSafeHwnd() ? this : nullptr);
  CFont* pFont = pPaintManager->GetCommandBarFont(this);
  CFont* pOldFont = pFont ? dc.SelectObject(pFont) : nullptr;
  const CSize sz = pPaintManager->DrawCommandBarGripper(&dc, this, FALSE);
  if (pOldFont) dc.SelectObject(pOldFont);
  return sz;
}

// The margins are recomputed at each call, as the look or its font can change the caption's
// height. With borders of 3 and a caption 20 high they are 3, 23, 3 and 3.
CRect CTKDialogBar::GetClientMargins() {
  CRect rc = m_rcBorders;
  if (m_bCaptionVisible) rc.top += MeasureCaption().cy;
  return rc;
}

// Adds borders and caption to the client size, stretches or cuts the result to nLength, and places
// the caption controls from the right edge inwards. For a 200 by 200 client, borders of 3 and a
// caption 20 high the bar is 206 by 226. The hide button then spans 187 to 203 and the caption
// ends at 187. LM_COMMIT isn't looked at: a call that only measures moves the controls too, so the
// layout that is to be shown has to be the last one asked for.
CSize CTKDialogBar::CalcBarLayout(int nLength, DWORD dwMode, int nClientWidth, int nClientHeight) {
  CSize sz(nClientWidth + m_rcBorders.left + m_rcBorders.right, nClientHeight + m_rcBorders.top + m_rcBorders.bottom);
  auto stretch = [&sz, nLength, dwMode] {
    if (!(dwMode & LM_STRETCH)) return;
    if (!(dwMode & LM_VERTDOCK)) sz.cx = std::max(static_cast<int>(sz.cx), nLength);
    else sz.cy = std::max(static_cast<int>(sz.cy), nLength);
  };
  if (!m_bCaptionVisible) {
    // A height of zero also makes the rectangle in IsPointInBar empty, so no point counts as the
    // caption then.
    m_nCaptionHeight = 0;
    stretch();
    return sz;
  }
  const CSize szCaption = MeasureCaption();
  // Counted from the window's top edge, so the top border is included, as IsPointInBar needs it.
  m_nCaptionHeight = szCaption.cy + m_rcBorders.top;
  sz.cy += szCaption.cy;
  stretch();
  // The stretch above only lengthens and this only shortens, so a stretched bar ends up exactly
  // nLength long. A horizontal bar 206 wide given 150 becomes 150, and the controls below are
  // placed from that cut width.
  if (dwMode & LM_HORZ) sz.cx = std::min(static_cast<int>(sz.cx), nLength);
  else sz.cy = std::min(static_cast<int>(sz.cy), nLength);

  int x = sz.cx - m_rcBorders.right;
  // Centres the 16 pixel controls on the caption row. With a top border of 3 and a caption 20 high
  // this is 3 - 8 + 10 = 5, so they span 5 to 21 around the row's middle at 13.
  const int nTop = m_rcBorders.top - kCaptionControlSize / 2 + szCaption.cy / 2;

  CTKControl* pHide = m_pControls->FindControl(kHideButtonId);
  // The controls are looked up by id and added only when missing, since this runs at every layout.
  // A bar that stops being closeable keeps its button, hidden, and the caption takes over the
  // room.
  if (!pHide && m_bCloseable) pHide = m_pControls->Add(new CControlButtonHide, kHideButtonId, CString(), -1, TRUE);
  if (pHide) {
    if (!m_bCloseable) {
      pHide->SetHideFlags(pHide->GetHideFlags() | kTKHideGeneric);
    } else {
      pHide->SetHideFlags(pHide->GetHideFlags() & ~kTKHideGeneric);
      pHide->SetRect(CRect(x - kCaptionControlSize, nTop, x, nTop + kCaptionControlSize));
      x -= kCaptionControlSize;
    }
  }

  auto* pCaption = dynamic_cast<CControlCaptionPopup*>(m_pControls->FindControl(kCaptionPopupId));
  if (!pCaption) {
    pCaption = new CControlCaptionPopup;
    m_pControls->Add(pCaption, kCaptionPopupId, CString(), -1, TRUE);
    pCaption->SetCommandBar(m_pPopupBar.Get());
  }
  // Worked out afresh at each layout, so items added to or removed from the popup show in the
  // triangle only after the next one.
  pCaption->m_bPopupEnabled = m_bCaptionPopup && m_pPopupBar && m_pPopupBar->GetControlCount() > 0;
  pCaption->SetRect(CRect(m_rcBorders.left + szCaption.cx, nTop, x, nTop + kCaptionControlSize));
  // The bar's title stands in while no caption of its own has been set.
  pCaption->SetCaption(m_strCaption.IsEmpty() ? m_strTitle : m_strCaption);
  return sz;
}

CSize CTKDialogBar::CalcDynamicLayout(int, DWORD dwMode) {
  // The length asked for is ignored: a floating bar takes its size from the stored floating client
  // size.
  return CalcBarLayout(kUnlimitedLength, dwMode, m_szFloatingClient.cx, m_szFloatingClient.cy);
}

// The least thickness is ignored, so a dialog bar beside a thicker bar in its row keeps its own
// thickness.
CSize CTKDialogBar::CalcDockingLayout(int nLength, DWORD dwMode, int) {
  return CalcBarLayout(nLength, dwMode, m_szDockingClient.cx, m_szDockingClient.cy);
}

int CTKDialogBar::IsPointInBar(POINT ptScreen) const {
  if (!GetSafeHwnd()) return kPointNeverInBar;
  CRect rc;
  ::GetWindowRect(m_hWnd, &rc);
  // The window rectangle is cut down to the caption row, measured from its top.
  rc.bottom = rc.top + m_nCaptionHeight;
  return rc.PtInRect(ptScreen) ? 1 : kPointNeverInBar;
}

void CTKDialogBar::OnIdleUpdate() {
  BOOL bActive = FALSE;
  if (GetSafeHwnd()) {
    const HWND hwndFocus = ::GetFocus();
    auto isInside = [this](HWND hwnd) { return hwnd && (hwnd == m_hWnd || ::IsChild(m_hWnd, hwnd)); };
    if (hwndFocus) {
      // The window above the focus counts as well. A popup owned by a window inside the bar
      // therefore keeps the bar active, although the popup itself is no child of it. The parent is
      // tried only when there is no owner.
      HWND hwndAbove = ::GetWindow(hwndFocus, GW_OWNER);
      if (!hwndAbove) hwndAbove = ::GetParent(hwndFocus);
      bActive = isInside(hwndFocus) || isInside(hwndAbove);
    }
  }
  // Idle updates come often, so the bar is redrawn only when its state changes, and the new state
  // is stored before the redraw.
  if (bActive != m_bActive) {
    m_bActive = bActive;
    Redraw();
  }
  CTKToolBar::OnIdleUpdate();
}

CTKCommandBar* CTKDialogBar::Clone(BOOL bRecursive) {
  auto* pBar = new CTKDialogBar;
  pBar->Copy(this, bRecursive);
  return pBar;
}

void CTKDialogBar::SetChild(CWnd* pChild) {
  m_pChild = pChild;
  const HWND hwndChild = pChild ? pChild->GetSafeHwnd() : nullptr;
  // While either window is lacking only the pointer is stored; the child is moved under the bar
  // only by a call made when both exist.
  if (!hwndChild || !GetSafeHwnd()) return;
  if (::GetParent(hwndChild) != m_hWnd) ::SetParent(hwndChild, m_hWnd);
  CRect rc;
  GetClientRect(&rc);
  PlaceChildWindow(rc.Width(), rc.Height());
}

BOOL CTKDialogBar::CreateBarWindow(CWnd* pParent, BOOL bFloating) {
  // Docking or floating may give the bar a new window: the hosted window
  // waits, hidden, under the parent meanwhile instead of going with the old
  // one.
  const HWND hwndChild = m_pChild ? m_pChild->GetSafeHwnd() : nullptr;
  const HWND hwndBefore = GetSafeHwnd();
  const HWND hwndParent = pParent ? pParent->GetSafeHwnd() : nullptr;
  // Parking applies only to a child that sits in the bar's present window. On the first creation
  // there is no such window, and a child kept elsewhere is left alone.
  const BOOL bParked = hwndChild && hwndBefore && hwndParent && ::GetParent(hwndChild) == hwndBefore;
  BOOL bVisible = FALSE;
  if (bParked) {
    bVisible = ::IsWindowVisible(hwndChild);
    ::ShowWindow(hwndChild, SW_HIDE);
    ::SetParent(hwndChild, hwndParent);
  }
  const BOOL bCreated = CTKToolBar::CreateBarWindow(pParent, bFloating);
  if (bParked) {
    // If no window came out of the creation, the child stays under the parent rather than being
    // lost.
    if (GetSafeHwnd()) ::SetParent(hwndChild, m_hWnd);
    if (bVisible) ::ShowWindow(hwndChild, SW_SHOWNA);
    if (GetSafeHwnd()) {
      CRect rc;
      GetClientRect(&rc);
      PlaceChildWindow(rc.Width(), rc.Height());
    }
  }
  return bCreated;
}

void CTKDialogBar::PlaceChildWindow(int cx, int cy) {
  const HWND hwndChild = m_pChild ? m_pChild->GetSafeHwnd() : nullptr;
  if (!hwndChild) return;
  // Takes the bar's client size. With margins of 3, 23, 3 and 3 a client of 206 by 226 leaves 200
  // by 200 for the child, the size CalcBarLayout started from.
  const CRect rcMargins = GetClientMargins();
  ::SetWindowPos(hwndChild, nullptr, rcMargins.left, rcMargins.top, cx - rcMargins.right - rcMargins.left,
                 cy - rcMargins.bottom - rcMargins.top, SWP_NOACTIVATE | SWP_NOZORDER);
  ::InvalidateRect(hwndChild, nullptr, TRUE);
}

void CTKDialogBar::ResizeToRect(int left, int top, int right, int bottom, int nHitTest) {
  const CRect rc(left, top, right, bottom);
  // The minimum holds for the whole bar, borders and caption included. A rectangle that is too
  // small is dropped, not enlarged, so the bar keeps its last accepted size.
  if (rc.Width() < m_szMinSize.cx || rc.Height() < m_szMinSize.cy) return;
  const CRect rcMargins = GetClientMargins();
  const CSize szClient(rc.Width() - rcMargins.left - rcMargins.right, rc.Height() - rcMargins.top - rcMargins.bottom);
  if (m_barPosition == TKBarPosition::Floating) {
    m_szFloatingClient = szClient;
    // Places the caption controls for the new width before the window moves. The hosted window
    // follows through the WM_SIZE that the move causes.
    CalcDynamicLayout(kUnlimitedLength, LM_HORZ | LM_COMMIT);
    if (GetSafeHwnd()) MoveWindow(rc, TRUE);
    Redraw();
    return;
  }
  // A docked bar changes only the dimension its edge controls, and the other stored one survives
  // whatever the rectangle says.
  if (nHitTest == HTLEFT || nHitTest == HTRIGHT) m_szDockingClient.cx = szClient.cx;
  else m_szDockingClient.cy = szClient.cy;
  OnRecalcLayout();
}

LRESULT CTKDialogBar::OnNcHitTest(CPoint point) {
  if (!m_bResizable) return CTKToolBar::OnNcHitTest(point);
  CRect rcInner;
  GetWindowRect(&rcInner);
  // A window spanning 100 to 300 gives an inner span of 103 to 297. When floating, 100 to 102 and
  // 297 to 299 are therefore the sizing pixels.
  rcInner.DeflateRect(kSizingBorder, kSizingBorder);
  const TKBarPosition position = m_barPosition;
  if (position == TKBarPosition::Floating) {
    const bool bAbove = point.y < rcInner.top, bBelow = point.y >= rcInner.bottom;
    const bool bLeft = point.x < rcInner.left, bRight = point.x >= rcInner.right;
    // Corners are tested before edges, as a point in a corner lies in two bands at once.
    if (bAbove && bLeft) return HTTOPLEFT;
    if (bAbove && bRight) return HTTOPRIGHT;
    if (bBelow && bLeft) return HTBOTTOMLEFT;
    if (bBelow && bRight) return HTBOTTOMRIGHT;
    if (bAbove) return HTTOP;
    if (bBelow) return HTBOTTOM;
    if (bLeft) return HTLEFT;
    if (bRight) return HTRIGHT;
    return CTKToolBar::OnNcHitTest(point);
  }
  const BOOL bStretched = (m_dwFlags & kTKBarFlagStretched) != 0;
  const BOOL bVerticalSide = TKIsVertical(position);
  const BOOL bHorizontalSide = TKIsHorizontal(position);
  // Each docked bar grows away from its frame edge; a stretched bar already
  // has its whole length.
  if (position == TKBarPosition::Bottom) {
    // Bottom and right docked bars are sized by the edge that faces the frame's middle. The
    // vertical test comes first, so it wins where two bands meet.
    if (point.y <= rcInner.top) return HTTOP;
  } else if (point.y >= rcInner.bottom && !(bStretched && bVerticalSide)) {
    return HTBOTTOM;
  }
  if (position == TKBarPosition::Right) {
    if (point.x <= rcInner.left) return HTLEFT;
  } else if (point.x >= rcInner.right && !(bStretched && bHorizontalSide)) {
    return HTRIGHT;
  }
  return CTKToolBar::OnNcHitTest(point);
}

void CTKDialogBar::OnSize(UINT, int cx, int cy) {
  Default();
  PlaceChildWindow(cx, cy);
}

LRESULT CTKDialogBar::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  OnIdleUpdate();
  return 0;
}
