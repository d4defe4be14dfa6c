/*
 * Keeps a hosted window in step with its control's place on a bar. Layout calls SetRect, which
 * moves the window onto the bar and into the rectangle, and changes of visibility end in
 * UpdateWindowVisibility. That method ignores a window whose parent is not the control's bar, so
 * SetRect has to place the window before showing or hiding has an effect. Measuring, drawing and
 * clicking fall back to the button when no window shows. A load finds the window again by its
 * stored id.
 */
#include "toolkit/commandbars/controlcustom.h"

#include "platform/base/exceptions.h"
#include "platform/framework/afxframe.h"
#include "platform/window/winuser.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchangeschema.h"

IMPLEMENT_SERIAL(CTKControlCustom, CTKControlButton, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

namespace {

// The stored form that added "ControlId".
constexpr int kSchemaCustomControlId = 6;

// Null both for a control without a bar and for a bar without a window, so callers need only one
// test before they place or show anything.
HWND BarWindow(const CTKControl* pControl) {
  CTKCommandBar* pBar = pControl->GetParent();
  return pBar ? pBar->GetSafeHwnd() : nullptr;
}

}  // namespace

CTKControlCustom::CTKControlCustom() {
  m_controlType = TKControlType::Custom;
  m_dwFlags = kTKControlFlagNoMovable;
}

// The hook manager must not keep a pointer to a dead control. The window is left alone, as it
// belongs to the application.
CTKControlCustom::~CTKControlCustom() { GetHookManager()->RemoveClient(this); }

void CTKControlCustom::SetRect(CRect rcControl) {
  const HWND hwndBar = BarWindow(this);
  const BOOL bWindow = m_hwndControl && ::IsWindow(m_hwndControl);
  // An equal rectangle is not enough to stop here: a control moved to another bar at the same
  // coordinates still has to take its window along.
  if (rcControl == m_rcControl && (!bWindow || (hwndBar && ::GetParent(m_hwndControl) == hwndBar))) return;
  m_rcControl = rcControl;
  if (!bWindow || !hwndBar) return;
  if (::GetParent(m_hwndControl) != hwndBar) {
    // SetParent does not change these style bits, so a former popup has to be turned into a child
    // before it gets its new parent.
    const LONG_PTR nStyle = ::GetWindowLongPtr(m_hwndControl, GWL_STYLE);
    ::SetWindowLongPtr(m_hwndControl, GWL_STYLE, (nStyle & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD);
    ::SetParent(m_hwndControl, hwndBar);
  }
  ::MoveWindow(m_hwndControl, rcControl.left + m_rcBorders.left, rcControl.top + m_rcBorders.top,
               rcControl.Width() - m_rcBorders.left - m_rcBorders.right,
               rcControl.Height() - m_rcBorders.top - m_rcBorders.bottom, TRUE);
  // Comes last because the window now has the bar as its parent, without which the call would do
  // nothing. With a rectangle of (10,0)-(110,22) and borders of 2 the window was placed at (12,2),
  // 96 by 18.
  UpdateWindowVisibility();
}

CSize CTKControlCustom::GetSize(CDC* pDC) {
  // Asks for m_bControlVisible and not for the window's real visibility, so the control measures
  // correctly before its first placement. A 100 by 20 window with borders of 2 gives 104 by 24.
  if (m_hwndControl && ::IsWindow(m_hwndControl) && m_bControlVisible)
    return CSize(m_rcBorders.left + m_szControl.cx + m_rcBorders.right,
                 m_rcBorders.top + m_szControl.cy + m_rcBorders.bottom);
  return CTKControlButton::GetSize(pDC);
}

void CTKControlCustom::Draw(CDC* pDC) {
  // IsWindowVisible also takes the window's ancestors into account, so the button is drawn
  // whenever the window cannot be seen.
  if (!m_hwndControl || !::IsWindowVisible(m_hwndControl)) CTKControlButton::Draw(pDC);
}

void CTKControlCustom::OnClick(BOOL bKeyboard, CPoint pt) {
  // A showing window leaves the button nothing to execute, but in customize mode the base still
  // gets the click.
  if (!m_hwndControl || !::IsWindowVisible(m_hwndControl) || IsCustomizeMode()) CTKControlButton::OnClick(bKeyboard, pt);
}

void CTKControlCustom::OnEnabledChanged() {
  if (m_hwndControl && ::IsWindow(m_hwndControl)) ::EnableWindow(m_hwndControl, GetEnabled() != 0);
}

void CTKControlCustom::SetHideFlags(DWORD dwFlags) {
  if (dwFlags == m_dwHideFlags) return;
  m_dwHideFlags = dwFlags;
  UpdateWindowVisibility();
  DelayLayout();
}

// Runs for both orientations, so the return to a horizontal layout undoes what the vertical one
// did. With HideWindow the cleared m_bControlVisible also makes GetSize report the button's size.
void CTKControlCustom::OnCalcDynamicSize(DWORD dwMode) {
  const BOOL bVertical = (dwMode & LM_VERTDOCK) != 0;
  if (m_verticalOption == TKCustomVerticalOption::HideControl) {
    SetHideFlag(kTKHideVertical, bVertical);
  } else if (m_verticalOption == TKCustomVerticalOption::HideWindow) {
    m_bControlVisible = !bVertical;
    UpdateWindowVisibility();
  }
}

void CTKControlCustom::ResetAction() {
  m_bControlVisible = FALSE;
  // Done before the base's reset, since hiding the window still needs the parent bar.
  UpdateWindowVisibility();
  CTKControlButton::ResetAction();
}

void CTKControlCustom::UpdateWindowVisibility() {
  // A snapshot's copy refers to the live control's window.
  if (dynamic_cast<CTKOriginalControls*>(m_pControls)) return;
  const HWND hwndBar = BarWindow(this);
  if (!m_pParent || !m_hwndControl || !::IsWindow(m_hwndControl) || !hwndBar || ::GetParent(m_hwndControl) != hwndBar)
    return;
  // Position, size, order and activation stay as they are, so a window that appears does not take
  // the activation from another.
  const BOOL bShow = m_bControlVisible && IsVisible() && hwndBar;
  ::SetWindowPos(m_hwndControl, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// A source of another class hands over only its button part. After the copy both controls refer to
// one window, and a SetRect on another bar moves it there.
void CTKControlCustom::Copy(CTKControl* pSource, BOOL bRecursive) {
  if (auto* pCustom = dynamic_cast<CTKControlCustom*>(pSource); pCustom && pCustom != this) {
    m_rcBorders = pCustom->m_rcBorders;
    m_verticalOption = pCustom->m_verticalOption;
    m_szControl = pCustom->m_szControl;
    m_hwndControl = pCustom->m_hwndControl;
    m_nControlId = pCustom->m_nControlId;
  }
  CTKControlButton::Copy(pSource, bRecursive);
}

CTKControl* CTKControlCustom::Clone(BOOL bRecursive) {
  auto* pClone = new CTKControlCustom();
  pClone->Copy(this, bRecursive);
  return pClone;
}

BOOL CTKControlCustom::IsCustomizeDragOverAvail(CTKCommandBar* pBar, CPoint, TKCustomizeDropEffect&) {
  return pBar && pBar->GetType() == TKBarType::Popup;
}

int CTKControlCustom::HandleHookedMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT&) {
  const HWND hwndBar = BarWindow(this);
  if (nMessage != WM_MOUSEMOVE || !hwndBar || hWnd != m_hwndControl) return 0;
  // The macros keep the sign, so positions left of or above the window survive. For a window at
  // (12,2) on the bar, a move at (5,5) arrives as (17,7).
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ::MapWindowPoints(hWnd, hwndBar, &pt, 1);
  m_pParent->OnMouseMove(static_cast<UINT>(wParam), CPoint(pt));
  return 0;
}

HWND CTKControlCustom::FindControlWindow(CTKCommandBars* pCommandBars, int nControlId) {
  // Id 0 means no id. Windows created without one carry 0 too, so a search for it could return an
  // unrelated child.
  if (!pCommandBars || nControlId == 0) return nullptr;
  if (CWnd* pSite = pCommandBars->GetSite(); pSite && pSite->GetSafeHwnd())
    if (HWND hwnd = ::GetDlgItem(pSite->GetSafeHwnd(), nControlId)) return hwnd;
  for (int i = 0; i < pCommandBars->GetCount(); ++i) {
    CTKToolBar* pBar = pCommandBars->GetAt(i);
    if (pBar && pBar->GetSafeHwnd())
      if (HWND hwnd = ::GetDlgItem(pBar->GetSafeHwnd(), nControlId)) return hwnd;
  }
  return nullptr;
}

// Values pass through locals, so a refused load throws before any of this class's members change;
// the base's part has been loaded by then.
void CTKControlCustom::DoPropExchange(CTKPropExchange* pPX) {
  CTKControlButton::DoPropExchange(pPX);
  RECT rcBorders = m_rcBorders;
  SIZE szControl = m_szControl;
  int nVertical = static_cast<int>(m_verticalOption);
  int nControlId = m_nControlId;
  PropExchangeRect(pPX, u"Borders", &rcBorders, RECT{0, 0, 0, 0});
  PropExchangeSize(pPX, u"ControlSize", &szControl, SIZE{0, 0});
  PropExchangeIntDefault(pPX, u"VerticalOptions", &nVertical, 0);
  // For an older stored form the local keeps the control's present id.
  if (pPX->m_nSchema >= kSchemaCustomControlId) PropExchangeIntDefault(pPX, u"ControlId", &nControlId, 0);
  if (pPX->IsStoring()) return;
  if (rcBorders.left < 0 || rcBorders.top < 0 || rcBorders.right < 0 || rcBorders.bottom < 0 || szControl.cx < 0 ||
      szControl.cy < 0 || nVertical < static_cast<int>(TKCustomVerticalOption::HideControl) ||
      nVertical > static_cast<int>(TKCustomVerticalOption::HideWindow))
    AfxThrowArchiveException(CArchiveException::badIndex);
  m_rcBorders = rcBorders;
  m_szControl = szControl;
  m_verticalOption = static_cast<TKCustomVerticalOption>(nVertical);
  m_nControlId = nControlId;
  if (m_nControlId != 0) {
    // A control being loaded may not be in its collection yet, so the bars are reached through the
    // load's target first. When no window has the id, the control keeps the handle it had.
    auto* pTarget = static_cast<CTKControls*>(pPX->m_pLoadParent);
    CTKCommandBars* pCommandBars = pTarget ? pTarget->GetCommandBars() : GetCommandBars();
    if (HWND hwnd = FindControlWindow(pCommandBars, m_nControlId)) m_hwndControl = hwnd;
  }
}
