/*
 * Turns clicks, key presses and mouse releases on a button into its command. OnClick sends a press
 * to customising, to immediate execution or to PressLoop, and leaves plain menu items to
 * OnLButtonUp. PressLoop captures the mouse and pumps messages itself until the release, a quit,
 * or the loss of the capture or parent. Handlers run inside it, so the parent and the windows are
 * tested again after calls that may have removed them.
 */
#include "toolkit/commandbars/controlbutton.h"

#include "platform/framework/afxwnd.h"
#include "platform/window/winuser.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/refptr.h"

// Stored by class name with the controls.
IMPLEMENT_SERIAL(CTKControlButton, CTKControl, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

namespace {

// The command of a held button: the site's notification, else WM_COMMAND.
void SendRepeatedCommand(CTKControl* pControl, HWND hwndOwner) {
  // A non-zero answer means the site handled the command. The window is tested after that call,
  // since the handler may have destroyed it.
  if (pControl->NotifySite(TK_CBN_EXECUTE) == 0 && hwndOwner && ::IsWindow(hwndOwner))
    ::SendMessage(hwndOwner, WM_COMMAND, static_cast<WPARAM>(pControl->GetID()), 0);
}

}  // namespace

CTKControlButton::CTKControlButton() { m_controlType = TKControlType::Button; }

void CTKControlButton::OnClick(BOOL bKeyboard, CPoint pt) {
  if (GetEnabled() == 0) return;
  if (IsCustomizeMode()) {
    if (m_pParent) {
      m_pParent->SetPopupedControl(-1);
      m_pParent->SetSelected(-1);
    }
    CustomizeStartDrag(pt);
    return;
  }
  // A key has no release to wait for, so the command runs at once.
  if (bKeyboard) {
    OnExecute();
    return;
  }
  // A menu item executes on the release, unless it repeats while held.
  if (m_pParent && (m_pParent->GetType() != TKBarType::Popup || m_nExecuteOnPressInterval > 0)) PressLoop();
}

void CTKControlButton::OnLButtonUp(CPoint) {
  if (!m_pParent || GetEnabled() == 0) return;
  if (m_pParent->GetType() == TKBarType::Popup || m_pParent->GetPosition() == TKBarPosition::Popup) OnExecute();
}

// The press loop lives with the buttons that run it.
void CTKControl::PressLoop(CRect rcLoop) {
  CTKCommandBar* pBar = m_pParent;
  if (!pBar || !pBar->GetSafeHwnd()) return;
  if (rcLoop.IsRectEmpty()) rcLoop = m_rcControl;
  // A handler may remove the control or destroy its bar.
  const CTKRefPtr holdSelf(this);
  pBar->SetPopupedControl(-1);
  pBar->SetSelected(m_nIndex, FALSE);
  m_nPressed = kTKPressedHeld;
  RedrawParent(FALSE);

  const BOOL bRepeat = m_nExecuteOnPressInterval > 0;
  CWnd* pOwner = pBar->GetOwnerWindow();
  // Handles are kept because IsWindow can still test them after a handler has destroyed the
  // window; a CWnd pointer could not be tested so.
  const HWND hwndOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
  const HWND hwndBar = pBar->GetSafeHwnd();
  ::SetCapture(hwndBar);
  if (bRepeat) {
    ::SetTimer(hwndBar, kAutoRepeatTimerId, static_cast<UINT>(m_nExecuteOnPressInterval), nullptr);
    // The first command goes out on the press, without waiting for the timer: at an interval of
    // 200 ms, a hold of 500 ms sends about three, at 0, 200 and 400.
    SendRepeatedCommand(this, hwndOwner);
  }

  BOOL bReleasedInside = FALSE;
  BOOL bMoved = FALSE;
  CPoint ptLast;
  MSG msg{};
  // A handler that removes the control, or another window taking the capture, ends the loop
  // without executing.
  while (m_pParent && ::GetCapture() == hwndBar) {
    if (!::GetMessageW(&msg, nullptr, 0, 0)) {
      // The program's own loop must still see the quit.
      if (msg.lParam != PV_DRY_CANCEL) ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_LBUTTONUP) {
      // Without any move the pointer is still where the press began, so the release counts as
      // inside. After a move, the last point must lie in the rectangle.
      bReleasedInside = m_nSelected != kTKSelectedNone && (!bMoved || rcLoop.PtInRect(ptLast));
      break;
    }
    if (!m_pParent) break;
    if (msg.message == WM_TIMER && msg.hwnd == hwndBar && msg.wParam == kAutoRepeatTimerId) {
      // Held off the button, the repetition pauses.
      if (m_nSelected != kTKSelectedNone) SendRepeatedCommand(this, hwndOwner);
      continue;
    }
    if (msg.message == WM_MOUSEMOVE && ::IsWindow(hwndBar)) {
      // The message carries screen coordinates, while rcLoop is in the bar's client coordinates.
      CPoint pt(msg.pt);
      ::ScreenToClient(hwndBar, &pt);
      bMoved = TRUE;
      ptLast = pt;
      const int nSelected = rcLoop.PtInRect(pt) ? kTKSelectedMouse : kTKSelectedNone;
      if (nSelected != m_nSelected) {
        m_nSelected = nSelected;
        RedrawParent(FALSE);
      }
      // Moves are not dispatched, so the bar cannot select another control during the press.
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }

  if (bRepeat && ::IsWindow(hwndBar)) ::KillTimer(hwndBar, kAutoRepeatTimerId);
  // The executed value is a marker for the check after OnExecute below. It is not set for a
  // repeating button or on a bar in popup position.
  m_nPressed = bReleasedInside && !bRepeat && m_pParent && m_pParent->GetPosition() != TKBarPosition::Popup
                   ? kTKPressedExecuted
                   : kTKPressedNone;
  if (::GetCapture() == hwndBar) ::ReleaseCapture();

  if (!bRepeat && m_pParent) {
    // The bar's selection is cleared only if it is still this control.
    if (m_nSelected != kTKSelectedNone && m_pParent->GetSelected() == m_nIndex) m_pParent->SetSelected(-1);
    m_nSelected = kTKSelectedNone;
    // The description shows again only once the pointer has left and come back.
    m_pParent->SetStatusControl(m_nIndex);
  }

  if (bReleasedInside) {
    if (!bRepeat) {
      OnExecute();
      // The marker was never set, or was cleared while the command ran; either way the final
      // redraw is skipped.
      if (m_nPressed == kTKPressedNone) {
        return;
      }
      m_nPressed = kTKPressedNone;
    } else if (m_pParent && m_pParent->GetType() == TKBarType::Popup && m_bCloseSubMenuOnClick) {
      // SendRepeatedCommand closes no menus, so a release inside a popup goes through OnExecute,
      // which does.
      m_nPressed = kTKPressedNone;
      OnExecute();
      return;
    }
  }
  RedrawParent(TRUE);
}
