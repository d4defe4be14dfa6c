/*
 * Implements what the controls on a command bar have in common: the texts, icon and state they
 * show, how they run their command, how a customise drag moves or resizes them, and what
 * accessibility clients are told. Values are resolved when read, with the control's own settings
 * and its linked action as the main sources and the parent bar or the command id as fallbacks.
 * Setters that affect the look compare first and then ask the parent bar for a layout or a redraw.
 * OnExecute offers the command to the owner window as a notification and sends WM_COMMAND only
 * when the answer is 0. Code that runs outside handlers holds references first and reads the
 * parent again afterwards.
 */
#include "toolkit/commandbars/control.h"

#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "platform/framework/afxwnd.h"
#include "platform/window/captureloop.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsinternal.h"
#include "toolkit/commandbars/controlaction.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/menusoundplayer.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/resourcemanager.h"

// The runtime class this registers is what Clone creates copies through. VERSIONABLE_SCHEMA leaves
// the check of an archive's schema number to the reading code.
IMPLEMENT_SERIAL(CTKControl, CCmdTarget, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

namespace {

// The command-target pair that asks a control to redraw itself at once.
constexpr UINT kRedrawCommandId = 1;
// OnCmdMsg tests id and code together, so id 1 with any other code still takes the ordinary
// command route.
constexpr int kRedrawCommandCode = -2;

// Copies up to the first null character. Whoever receives the BSTR has to free it, as for any COM
// out parameter.
BSTR AllocBstr(const CString& strText) { return ::SysAllocString(strText.GetString()); }

// Closes the menus a control was chosen from: a menu tracked from within
// another closes only itself; otherwise every popup of the thread goes.
void CloseMenus(CTKCommandBar* pTopBar) {
  // With no top bar there is nothing to ask, so the popups of the whole thread are closed.
  if (pTopBar && pTopBar->IsRecursivePopup()) pTopBar->SetTrackingMode(TKTrackingMode::Off);
  else CTKCommandBars::ClosePopups();
}

}  // namespace

CTKControl::CTKControl() { EnableAutomation(); }

// Goes through the action so that its list keeps no pointer to a destroyed control.
CTKControl::~CTKControl() { SetAction(nullptr); }

// ---- texts ----

CString CTKControl::GetCaption() const {
  // The customised caption wins over the control's own, and that one over the action's. An action
  // without a caption lends its tooltip, so the result is empty only when none of these has a
  // text.
  if (!m_strCustomCaption.IsEmpty()) return m_strCustomCaption;
  if (!m_strCaption.IsEmpty()) return m_strCaption;
  if (m_pAction) return m_pAction->GetCaption().IsEmpty() ? m_pAction->GetTooltip() : m_pAction->GetCaption();
  return CString();
}

// The control's own text wins. Without an action the result may be empty.
CString CTKControl::GetDescription() const {
  if (!m_strDescriptionText.IsEmpty() || !m_pAction) return m_strDescriptionText;
  return m_pAction->GetDescription();
}

CString CTKControl::GetTooltip() const {
  if (!m_strTooltipText.IsEmpty() || !m_pAction) return m_strTooltipText;
  return m_pAction->GetTooltip();
}

// Takes a menu-style text: "Open\tCtrl+O" stores "Open" as the caption and "Ctrl+O" as the
// automatic shortcut. A text without a tab leaves the shortcut of an earlier call in place.
void CTKControl::SetCaption(const CString& strCaption) {
  CString strText(strCaption);
  BOOL bShortcutChanged = FALSE;
  // Only the first tab splits, so any later one stays in the shortcut.
  const int nTab = strText.Find(u'\t');
  if (nTab >= 0) {
    const CString strShortcut = strText.Mid(nTab + 1);
    bShortcutChanged = strShortcut != m_strShortcutTextAuto;
    m_strShortcutTextAuto = strShortcut;
    strText = strText.Left(nTab);
  }
  if (strText != m_strCaption) {
    m_strCaption = strText;
    OnCaptionChanged();
    DelayLayout();
  } else if (bShortcutChanged) {
    // A new shortcut changes the space the control needs even when the caption stays, but it is no
    // caption change for OnCaptionChanged.
    DelayLayout();
  }
}

// On failure the present caption is left alone.
BOOL CTKControl::LoadCaption(UINT nIDString) {
  CString strText;
  if (!GetResourceManager()->LoadString(&strText, nIDString)) return FALSE;
  SetCaption(strText);
  return TRUE;
}

// The parts are, in order, description, tooltip, caption and keyboard tip. An empty prompt changes
// nothing; any other replaces description and tooltip, even with empty parts.
void CTKControl::SetPrompt(const CString& strPrompt) {
  if (strPrompt.IsEmpty()) return;
  const PromptParts parts = SplitPrompt(strPrompt);
  m_strDescriptionText = parts.part[0];
  m_strTooltipText = parts.part[1];
  // Caption and keyboard tip are only filled in, never replaced. With the parts "Opens a file" and
  // "Open" and no third part, a control without a caption is called "Open".
  if (m_strCaption.IsEmpty()) {
    m_strCaption = parts.part[2].IsEmpty() ? m_strTooltipText : parts.part[2];
    OnCaptionChanged();
  }
  if (m_strKeyboardTip.IsEmpty()) m_strKeyboardTip = parts.part[3];
}

// A text set on the control wins, then the action's, and last the one split off the caption by
// SetCaption.
CString CTKControl::GetShortcutText() const {
  if (!m_strShortcutText.IsEmpty()) return m_strShortcutText;
  if (m_pAction && !m_pAction->GetShortcutText().IsEmpty()) return m_pAction->GetShortcutText();
  return m_strShortcutTextAuto;
}

// An empty text drops the customised caption, and GetCaption falls back to the ordinary one.
void CTKControl::SetCustomCaption(const CString& strCaption) {
  if (strCaption == m_strCustomCaption) return;
  m_strCustomCaption = strCaption;
  OnCaptionChanged();
  DelayLayout();
}

// ---- id, icon, help ----

void CTKControl::SetID(int nId) {
  // Tested here as well as in the overload, so that an unchanged id loads no string.
  if (nId == m_nId) return;
  SetID(nId, GetResourceManager()->LoadIdString(nId));
}

void CTKControl::SetID(int nId, const CString& strPrompt) {
  if (nId == m_nId) return;
  // An id of zero or below has no prompt to apply, so the texts of the former id stay.
  if (nId > 0) SetPrompt(strPrompt);
  m_nId = nId;
}

int CTKControl::GetIconId() const {
  // A customised icon counts as soon as it is not 0, while the control's own icon id must be
  // positive.
  if (m_nCustomIconId != 0) return m_nCustomIconId;
  if (m_nIconId > 0) return m_nIconId;
  // With an action the command id comes from the action: one with id 500 and no icon id yields
  // 500, whatever m_nId holds.
  if (m_pAction) return m_pAction->GetIconId() > 0 ? m_pAction->GetIconId() : m_pAction->GetID();
  return m_nId;
}

int CTKControl::GetHelpId() const {
  if (m_nHelpId > 0) return m_nHelpId;
  if (m_pAction) return m_pAction->GetHelpId() > 0 ? m_pAction->GetHelpId() : m_pAction->GetID();
  return m_nId;
}

// Null when the icon id is 0, when there is no image manager, or when the lookup finds nothing;
// IsCaptionVisible relies on that to show the text instead.
CTKImageManagerIcon* CTKControl::GetImage(int nWidth) {
  const int nIconId = GetIconId();
  if (nIconId == 0) return nullptr;
  CTKImageManager* pImageManager = GetImageManager();
  return pImageManager ? pImageManager->LookupIcon(static_cast<UINT>(nIconId), nWidth) : nullptr;
}

// ---- type, style, flags ----

TKButtonStyle CTKControl::GetStyle() const {
  // Only the presence of a customised style is tested, so a customised Automatic also ends the
  // search here. Otherwise the order is the set style, the reduced one, then the bar's default.
  if (m_customStyle) return *m_customStyle;
  if (m_buttonStyle != TKButtonStyle::Automatic) return m_buttonStyle;
  if (m_reducedStyle != TKButtonStyle::Automatic) return m_reducedStyle;
  return m_pParent ? m_pParent->GetDefaultButtonStyle() : TKButtonStyle::Automatic;
}

void CTKControl::SetStyle(TKButtonStyle style) {
  if (style == m_buttonStyle) return;
  m_buttonStyle = style;
  DelayLayout();
}

// Returns whether the flags really changed, which lets SetVisible skip the layout otherwise. With
// flags 0x5, clearing 0x4 leaves 0x1 and returns TRUE; clearing it again returns FALSE.
BOOL CTKControl::SetHideFlag(DWORD dwFlag, BOOL bHide) {
  const DWORD dwNew = bHide ? (m_dwHideFlags | dwFlag) : (m_dwHideFlags & ~dwFlag);
  if (dwNew == m_dwHideFlags) return FALSE;
  SetHideFlags(dwNew);
  return TRUE;
}

void CTKControl::SetBeginGroup(BOOL bBeginGroup) {
  if (bBeginGroup == m_bBeginGroup) return;
  m_bBeginGroup = bBeginGroup;
  DelayLayout();
}

void CTKControl::SetDefaultItem(BOOL bDefault) {
  if (bDefault == m_bDefaultItem) return;
  m_bDefaultItem = bDefault;
  DelayLayout();
}

// Marking a control as rarely used does not hide it here. Unmarking it must also lift the expand
// flag, or the control would stay hidden by a state it no longer has.
void CTKControl::SetRarelyUsed(BOOL bRarelyUsed) {
  m_bExpanded = bRarelyUsed;
  if (!bRarelyUsed) SetHideFlag(kTKHideExpand, FALSE);
}

void CTKControl::SetVisible(BOOL bVisible) {
  // Only the generic flag is touched, so a control hidden for another reason as well stays hidden.
  if (SetHideFlag(kTKHideGeneric, !bVisible)) DelayLayout();
}

// ---- states ----

int CTKControl::GetEnabled() const {
  // The bar has the first word; -1 means that it leaves the decision to the control.
  if (m_pParent) {
    const int nOverride = m_pParent->IsControlEnabled(this);
    if (nOverride != -1) return nOverride;
  }
  // The action is asked only while the control's setting says to follow it. An explicit setting
  // beats the action.
  if (m_bEnabled == kTKEnabledFollowAction && m_pAction) return m_pAction->GetEnabled();
  return m_bEnabled;
}

void CTKControl::SetEnabled(int nEnabled) {
  // Compares the stored setting, not the effective state from GetEnabled, which the bar or the
  // action may decide.
  if (nEnabled == m_bEnabled) return;
  m_bEnabled = nEnabled;
  OnEnabledChanged();
  RedrawParent(TRUE);
}

int CTKControl::GetChecked() const {
  // As with the enabled state, an explicit setting beats the action, but the bar has no say here.
  if (m_bChecked == kTKCheckedFollowAction && m_pAction) return m_pAction->GetChecked();
  return m_bChecked;
}

void CTKControl::SetChecked(int nChecked) {
  if (nChecked == m_bChecked) return;
  m_bChecked = nChecked;
  RedrawParent(TRUE);
}

// Returns FALSE when the selection was already this one, and then notifies nobody.
BOOL CTKControl::SetSelected(int nSelected) {
  if (nSelected == m_nSelected) return FALSE;
  // When the keyboard moves the selection here, a popup still open under another control is
  // closed. A popup of this control stays.
  if ((nSelected == kTKSelectedKeyboard || nSelected == kTKSelectedKeyboardBack) && m_pParent) {
    const int nPopuped = m_pParent->GetPopupedIndex();
    if (nPopuped != -1 && m_pParent->GetControl(nPopuped) != this) m_pParent->SetPopupedControl(-1);
  }
  m_nSelected = nSelected;
  if (m_pParent) m_pParent->OnControlSelected(nSelected != 0, this);
  const bool bByMouse =
      nSelected == kTKSelectedMouse || nSelected == kTKSelectedCommandPart || nSelected == kTKSelectedDropDownPart;
  // A disabled control shows no change under the mouse, so that redraw is saved. Deselecting is
  // never by mouse in this test, so it always asks for a redraw, and an animated one.
  if (!(GetEnabled() == 0 && bByMouse)) RedrawParent(nSelected == 0);
  return TRUE;
}

BOOL CTKControl::IsDrawnOnGlass() const { return m_pParent && m_pParent->IsRectOnGlass(m_rcControl); }

// dwSkipFlags names hiding reasons to ignore: flags 0x3 with 0x1 skipped still hide the control
// because 0x2 remains. An invisible action hides the control whatever is skipped.
BOOL CTKControl::IsVisible(DWORD dwSkipFlags) const {
  if ((m_dwHideFlags & ~dwSkipFlags) != 0) return FALSE;
  return !m_pAction || m_pAction->IsVisible();
}

BOOL CTKControl::IsCaptionVisible() {
  // Decided before the empty-caption test, so in a popup even a control without a text reports its
  // caption as visible.
  if (m_pParent && m_pParent->GetType() == TKBarType::Popup) return TRUE;
  if (GetCaption().IsEmpty()) return FALSE;
  switch (GetStyle()) {
    case TKButtonStyle::Caption:
    case TKButtonStyle::IconAndCaption:
    case TKButtonStyle::IconAboveCaption:
      return TRUE;
    case TKButtonStyle::Icon:
      return FALSE;
    default:
      break;
  }
  // Reached when the style does not settle it. A button then shows its caption only if it has no
  // image, so that it is never blank.
  switch (m_controlType) {
    case TKControlType::Button:
    case TKControlType::ButtonPopup:
    case TKControlType::SplitButtonPopup:
      return GetImage(0) == nullptr;
    case TKControlType::Popup:
    case TKControlType::Label:
    case TKControlType::CheckBox:
    case TKControlType::RadioButton:
      return TRUE;
    default:
      return FALSE;
  }
}

// ---- geometry ----

void CTKControl::SetWidth(int nWidth) {
  if (nWidth == m_nWidth) return;
  m_nWidth = nWidth;
  DelayLayout();
}

void CTKControl::SetHeight(int nHeight) {
  if (nHeight == m_nHeight) return;
  m_nHeight = nHeight;
  DelayLayout();
}

CSize CTKControl::GetButtonSize() const { return m_pParent ? m_pParent->GetButtonSize() : CSize(0, 0); }

CSize CTKControl::GetIconSize() const {
  // A size of 0 by 0 means that the control has none of its own and takes the bar's.
  if (m_szIcon != CSize(0, 0)) return m_szIcon;
  return m_pParent ? m_pParent->GetIconSize() : CSize(0, 0);
}

// Measures through the same routine that Draw paints with, told by the last argument, so that the
// layout and the picture agree.
CSize CTKControl::GetSize(CDC* pDC) {
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  return pPaintManager ? pPaintManager->DrawControl(pDC, this, FALSE) : CSize(0, 0);
}

void CTKControl::Draw(CDC* pDC) {
  if (CTKBarPaintManager* pPaintManager = GetPaintManager()) pPaintManager->DrawControl(pDC, this, TRUE);
}

// ---- links ----

void CTKControl::SetAction(CTKControlAction* pAction) {
  // m_pAction is not written here: the link has two sides, and the action's RemoveControl and
  // AddControl look after both. The old link goes before the new one is made.
  if (pAction == m_pAction) return;
  if (m_pAction) m_pAction->RemoveControl(this);
  if (pAction) pAction->AddControl(this);
}

// Only the caption and the enabled state have hooks to call. Other properties are ignored here.
void CTKControl::OnActionChanged(int nProperty) {
  if (nProperty == static_cast<int>(TKActionProperty::Caption)) OnCaptionChanged();
  else if (nProperty == static_cast<int>(TKActionProperty::Enabled)) OnEnabledChanged();
}

CTKCommandBars* CTKControl::GetCommandBars() const {
  if (m_pParent) return m_pParent->GetCommandBars();
  // A control that sits on no bar can still reach the command bars through its collection.
  return m_pControls ? m_pControls->GetCommandBars() : nullptr;
}

CTKBarPaintManager* CTKControl::GetPaintManager() const {
  if (m_pParent) return m_pParent->GetPaintManager();
  if (CTKCommandBars* pCommandBars = GetCommandBars()) return pCommandBars->GetPaintManager();
  // The last resort for a control with neither a bar nor a collection that knows the command bars.
  return CTKBarPaintManager::GetCurrent();
}

CTKImageManager* CTKControl::GetImageManager() const {
  if (m_pParent) return m_pParent->GetImageManager();
  if (CTKCommandBars* pCommandBars = GetCommandBars()) return pCommandBars->GetImageManager();
  return CTKImageManager::GetDefault();
}

CTKCommandBar* CTKControl::GetTopParentBar() const { return m_pParent ? m_pParent->GetTopParentBar() : nullptr; }

// ---- execution and the owner window ----

void CTKControl::OnExecute() {
  GetMenuSoundPlayer()->RequestSound(CTKMenuSoundPlayer::tkSoundMenuCommand);
  // Outside popups the button stays pressed while its command runs; a popup's item has no such
  // state.
  m_nPressed = m_pParent && m_pParent->GetPosition() == TKBarPosition::Popup ? kTKPressedNone : kTKPressedExecuted;

  CTKCommandBar* pTopBar = GetTopParentBar();
  // Owner and top bar are looked up before any menu closes, since closing may cut the control off
  // from them. The window is kept as a handle so that IsWindow can test it later.
  CWnd* pOwner = m_pParent ? m_pParent->GetOwnerWindow() : nullptr;
  const HWND hwndOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
  if (CTKCommandBars* pCommandBars = GetCommandBars()) {
    if (m_nId != 0) pCommandBars->SetCommandUsed(m_nId);
    // The control whose popup this one sits in counts as used too, so that the way to a used
    // command is recorded along with it.
    CTKControl* pPopupControl = m_pParent ? m_pParent->GetControlPopup() : nullptr;
    if (pPopupControl && pPopupControl->GetID() != 0) pCommandBars->SetCommandUsed(pPopupControl->GetID());
  }

  if (pTopBar && pTopBar->GetReturnCommand()) {
    // The caller of the tracked popup wants the id, not a command.
    int* pReturnCommand = pTopBar->GetReturnCommand();
    // Copied first, so that nothing of the control is read once the menus are closed.
    const int nId = m_nId;
    CloseMenus(pTopBar);
    *pReturnCommand = nId;
    // No notification and no WM_COMMAND is sent in this case.
    return;
  }

  // The handlers below may destroy the bar and its controls.
  const CTKRefPtr holdSelf(this);
  // The menus close before the command runs, so that a dialog opened by the handler does not
  // appear under an open menu.
  if (m_bCloseSubMenuOnClick) CloseMenus(pTopBar);
  if (m_nId != 0) {
    // The notification may have destroyed the owner window, hence the IsWindow test just before
    // the send.
    if (NotifySite(TK_CBN_EXECUTE) == 0 && hwndOwner && ::IsWindow(hwndOwner))
      ::SendMessage(hwndOwner, WM_COMMAND, static_cast<WPARAM>(m_nId), 0);
    // Skipped for a popup item that closed its menu, as it has neither a pressed state nor a bar
    // left to refresh. A toolbar button, or an item whose menu stays open, shows the new state at
    // once.
    if (!m_bCloseSubMenuOnClick || m_nPressed != kTKPressedNone) {
      m_nPressed = kTKPressedNone;
      // Read again because a handler may have taken the control off its bar.
      if (m_pParent) {
        m_pParent->OnIdleUpdate();
        RedrawParent(TRUE);
      }
    }
  }
}

LRESULT CTKControl::NotifySite(UINT nCode) {
  TK_NMCONTROL header;
  return NotifySiteWithHeader(nullptr, nCode, &header);
}

// Tries two routes: a message to the window, then command routing from it. A null window means the
// owner of the parent bar. The result 0 stands both for nobody answering and for a handler that
// answered 0.
LRESULT CTKControl::NotifySiteWithHeader(CWnd* pWnd, UINT nCode, TK_NMCONTROL* pHeader) {
  if (!pWnd) pWnd = m_pParent ? m_pParent->GetOwnerWindow() : nullptr;
  if (!pWnd || !pHeader) return 0;
  pHeader->hdr.hwndFrom = nullptr;
  pHeader->hdr.idFrom = static_cast<UINT_PTR>(m_nId);
  pHeader->hdr.code = nCode;
  pHeader->pControl = this;
  if (pWnd->GetSafeHwnd()) {
    const LRESULT lResult = ::SendMessage(pWnd->GetSafeHwnd(), TK_CBM_CONTROLNOTIFY, static_cast<WPARAM>(m_nId),
                                          reinterpret_cast<LPARAM>(pHeader));
    // Any answer but 0 ends the matter, and the command routing is not tried.
    if (lResult != 0) return lResult;
  }
  LRESULT lResult = 0;
  AFX_NOTIFY notify{&lResult, &pHeader->hdr};
  // This is the framework's packing for notifications: the code in the low word and WM_NOTIFY
  // (0x4E) in the high one, so code 5 is passed as 0x004E0005. The handler writes its result
  // through notify into lResult.
  if (pWnd->OnCmdMsg(static_cast<UINT>(m_nId), static_cast<int>(MAKELONG(nCode, WM_NOTIFY)), &notify, nullptr))
    return lResult;
  return 0;
}

void CTKControl::DelayLayout() {
  if (m_pParent) m_pParent->DelayLayout();
}

void CTKControl::RedrawParent(BOOL bAnimate) {
  // A hidden control has no picture to renew, and its rectangle may be out of date.
  if (m_pParent && IsVisible()) m_pParent->Redraw(&m_rcControl, bAnimate);
}

BOOL CTKControl::IsCustomizeMode() const { return m_pParent ? m_pParent->IsCustomizeMode() : FALSE; }

BOOL CTKControl::IsCustomizable() const {
  return m_pParent && m_pParent->IsCustomizable() && (m_dwFlags & kTKControlFlagNoMovable) == 0;
}

void CTKControl::CustomizeStartDrag(CPoint point) {
  if (!m_pParent) return;
  CTKCommandBar* pBar = m_pParent;
  // The drag runs handlers that may take the control or its bar away.
  const CTKRefPtr<CTKControl> holdSelf(this);
  const CTKRefPtr<CTKCommandBar> holdBar(pBar);
  CTKCommandBars* pCommandBars = GetCommandBars();
  const int nPopuped = pBar->GetPopupedIndex();
  // A popup open under another control would be left hanging during the drag. The control's own
  // popup may stay open.
  if (nPopuped != -1 && pBar->GetControl(nPopuped) != this) {
    pBar->SetPopupedControl(-1);
    pBar->SetSelected(-1);
  }
  // The edges resize only a control that is already the drag control, so the first press picks it
  // and a later one on an edge resizes it.
  if (pCommandBars && pCommandBars->GetDragControl() == this && IsCustomizeResizeAllow() && CustomizeStartResize(point))
    return;
  if (!pCommandBars) return;
  pCommandBars->SetDragControl(this);
  // Tested after SetDragControl: a fixed control can still be picked, but not dragged away.
  if (m_dwFlags & kTKControlFlagNoMovable) return;
  // Runs until the drop. The bar and collection are therefore tested again below before anything
  // is removed.
  const TKCustomizeDropEffect effect = pCommandBars->GetDragTracker()->DoDragDrop(this);
  // Moved, or dropped where no bar took it: the control leaves its bar,
  // unless something took it off meanwhile.
  if ((effect == TKCustomizeDropEffect::None || effect == TKCustomizeDropEffect::Move) && m_pParent == pBar &&
      m_pControls) {
    pBar->SetPopupedControl(-1);
    pBar->SetSelected(-1);
    if (pCommandBars->GetDragControl() == this) pCommandBars->SetDragControl(nullptr);
    // The index and the next control are read before Remove, which takes the control out of the
    // collection.
    const int nIndex = m_nIndex;
    if (CTKControl* pNext = m_pControls->GetAt(nIndex + 1)) {
      // The group goes on with the next control; a new first control
      // starts none.
      if (m_bBeginGroup) pNext->SetBeginGroup(TRUE);
      // Comes after the line above on purpose: if the removed first control began a group, the
      // next one is set to TRUE and then back to FALSE.
      if (nIndex == 0) pNext->SetBeginGroup(FALSE);
    }
    m_pControls->Remove(this);
    pBar->OnRecalcLayout();
  }
  pCommandBars->SetDragControl(pCommandBars->GetDragControl());
}

namespace {

// The edge of a control's rectangle a point lies on for resizing: -1 the
// left, 1 the right, 0 neither (within 3 pixels, inside the rectangle).
int ResizeEdgeAt(const CRect& rc, CPoint point) {
  // For a rectangle from 10 to 50, x from 10 to 12 is the left edge and from 47 to 49 the right;
  // 50 is already outside. In a rectangle narrower than 6 pixels the left edge wins where both
  // overlap.
  constexpr int kEdge = 3;
  if (!rc.PtInRect(point)) return 0;
  if (point.x < rc.left + kEdge) return -1;
  if (point.x >= rc.right - kEdge) return 1;
  return 0;
}

// The macros keep the sign, which matters for negative coordinates, as on a monitor left of the
// primary one. A message without a window is taken to be in screen coordinates already.
CPoint ScreenPointOfMessage(const MSG& msg) {
  CPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
  if (msg.hwnd) ::ClientToScreen(msg.hwnd, &pt);
  return pt;
}

}  // namespace

// Returns FALSE only when no resize began, which lets the caller go on to an ordinary drag. A
// cancelled resize still returns TRUE.
BOOL CTKControl::CustomizeStartResize(CPoint point) {
  CTKCommandBar* pBar = m_pParent;
  const int nEdge = pBar ? ResizeEdgeAt(m_rcControl, point) : 0;
  if (nEdge == 0 || !pBar->GetSafeHwnd()) return FALSE;
  // The loop dispatches messages whose handlers may take the control or
  // its bar away.
  const CTKRefPtr<CTKControl> holdSelf(this);
  const CTKRefPtr<CTKCommandBar> holdBar(pBar);
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (pCommandBars) pCommandBars->SetDragControl(nullptr);
  pBar->Redraw();
  // Paints at once, because the window lock below holds back further drawing while the frame is
  // out.
  pBar->UpdateWindow();

  const HWND hwnd = pBar->GetSafeHwnd();
  // Ends at the left button's release (commit) or Escape, or when the
  // capture goes elsewhere.
  pv::CaptureLoop loop(hwnd, pv::CaptureRules{.check = pv::CaptureCheck::BeforeEachMessage});
  if (pCommandBars) ::SetCursor(pCommandBars->GetDragTracker()->GetResizeCursor());
  // The mouse manager stays out of the way while the loop handles the mouse, until End below.
  auto suspend = GetMouseManager()->Suspend();
  ::LockWindowUpdate(::GetDesktopWindow());
  // A window DC without a window covers the whole screen, so the frame is kept in screen
  // coordinates.
  CWindowDC dc(nullptr);
  const CSize szFrame(2, 2);
  CRect rcStart(m_rcControl);
  pBar->ClientToScreen(&rcStart);
  CRect rcFrame(rcStart);
  dc.DrawDragRect(&rcFrame, szFrame, nullptr, CSize(0, 0));
  CPoint ptScreen(point);
  pBar->ClientToScreen(&ptScreen);
  // The edge keeps its distance from the cursor as the user grabbed it.
  const int nGrab = (nEdge < 0 ? rcStart.left : rcStart.right) - ptScreen.x;
  // A negative minimum would let the dragged edge cross the opposite one.
  const int nMinWidth = std::max(GetCustomizeMinWidth(), 0);

  // With the right edge at 200 grabbed at 198, nGrab is 2, and a cursor at 248 puts the edge at
  // 250. With the left edge at 100 and a minimum width of 20, the right edge stops at 120.
  const BOOL bCommit = loop.Run([&](MSG& msg) {
    // Other messages go to their windows as usual, which is why the bar is compared again after
    // the loop.
    if (msg.message != WM_MOUSEMOVE) return pv::CaptureStep::Dispatch;
    const int x = ScreenPointOfMessage(msg).x + nGrab;
    CRect rcNext(rcFrame);
    if (nEdge < 0) rcNext.left = std::min(x, rcNext.right - nMinWidth);
    else rcNext.right = std::max(x, rcNext.left + nMinWidth);
    if (rcNext != rcFrame) {
      // Erases the previous frame and draws the new one in a single call, so rcFrame must always
      // hold the frame now on the screen.
      dc.DrawDragRect(&rcNext, szFrame, &rcFrame, szFrame);
      rcFrame = rcNext;
    }
    return pv::CaptureStep::Swallow;
  }) == pv::CaptureEnd::ButtonUp;
  // Drawing the frame that shows once more erases it.
  dc.DrawDragRect(&rcFrame, szFrame, nullptr, CSize(0, 0));
  loop.ReleaseCapture();
  ::LockWindowUpdate(nullptr);
  suspend.End();
  // A control taken off its bar meanwhile keeps what it had.
  if (m_pParent != pBar) return TRUE;
  if (pCommandBars) pCommandBars->SetDragControl(this);
  // A cancelled drag, or one that ends at the starting width, sets nothing.
  if (bCommit && rcFrame.Width() != rcStart.Width()) {
    // In a popup the control's rectangle includes the gripper strip, which is no part of the
    // stored width: a frame of 150 with a gripper of 25 stores 125.
    int nWidth = rcFrame.Width();
    if (pBar->GetType() == TKBarType::Popup)
      if (CTKBarPaintManager* pPaintManager = GetPaintManager()) nWidth -= pPaintManager->GetPopupBarGripperWidth(pBar);
    SetWidth(nWidth);
    pBar->OnRecalcLayout();
  }
  pBar->Redraw();
  return TRUE;
}

BOOL CTKControl::SetCustomizeResizeCursor(CPoint point) {
  CTKCommandBars* pCommandBars = GetCommandBars();
  // FALSE means that the cursor was not touched.
  if (!pCommandBars || !IsCustomizeResizeAllow() || ResizeEdgeAt(m_rcControl, point) == 0) return FALSE;
  ::SetCursor(pCommandBars->GetDragTracker()->GetResizeCursor());
  return TRUE;
}

// The base class takes no drop itself and leaves the effect as it came; it only closes what is
// open on its bar.
void CTKControl::OnCustomizeDragOver(CTKControl* /*pDragged*/, CPoint /*point*/, TKCustomizeDropEffect& /*effect*/) {
  if (!m_pParent) return;
  m_pParent->SetPopupedControl(-1);
  m_pParent->SetSelected(-1);
}

void CTKControl::OnLButtonDown(CPoint point) {
  // During customising, a control that may not be customised ignores the press.
  if (IsCustomizeMode() && !IsCustomizable()) return;
  OnClick(FALSE, point);
}

// The second press of a double click counts as one more click, so that fast clicking loses none.
BOOL CTKControl::OnLButtonDblClk(CPoint point) {
  OnClick(FALSE, point);
  return TRUE;
}

void CTKControl::OnMouseHover() {
  if (!m_pParent) return;
  // Read before SetPopupedControl(-1), which clears it.
  const BOOL bWasOpen = m_pParent->GetPopupedIndex() != -1;
  m_pParent->SetPopupedControl(-1);
  // Resting on a plain control of a tool bar closes the neighbour's popup and ends the tracking
  // that it began. Inside a popup bar the tracking goes on.
  if (bWasOpen && m_pParent->GetTrackingMode() == TKTrackingMode::PopupOpen && !m_pParent->IsPopupBar())
    m_pParent->SetTrackingMode(TKTrackingMode::Off);
}

// ---- copies ----

BOOL CTKControl::IsEqual(CTKControl* pOther) {
  // Style and icon are compared as they take effect, the texts as stored. Of the hide flags only
  // the customise one counts, and passing states such as enabled or checked do not.
  if (!pOther) return FALSE;
  return GetStyle() == pOther->GetStyle() && m_controlType == pOther->m_controlType && m_nId == pOther->m_nId &&
         m_dwFlags == pOther->m_dwFlags && m_bBeginGroup == pOther->m_bBeginGroup &&
         GetIconId() == pOther->GetIconId() && m_strCaption == pOther->m_strCaption &&
         m_strTooltipText == pOther->m_strTooltipText && m_strDescriptionText == pOther->m_strDescriptionText &&
         m_strCustomCaption == pOther->m_strCustomCaption && m_customStyle == pOther->m_customStyle &&
         m_strParameter == pOther->m_strParameter &&
         (m_dwHideFlags & kTKHideCustomize) == (pOther->m_dwHideFlags & kTKHideCustomize) &&
         m_nWidth == pOther->m_nWidth;
}

void CopyTemplateMap(CTKControl::CDocTemplateMap& to, const CTKControl::CDocTemplateMap& from) {
  // The two maps must differ: clearing one map passed as both would lose its entries. Copy makes
  // sure of this by returning early for itself.
  to.RemoveAll();
  POSITION pos = from.GetStartPosition();
  while (pos) {
    UINT nKey = 0, nValue = 0;
    from.GetNextAssoc(pos, nKey, nValue);
    to.SetAt(nKey, nValue);
  }
}

void CTKControl::Copy(CTKControl* pSource, BOOL /*bRecursive*/) {
  if (!pSource || pSource == this) return;
  // Assigned directly, since SetID would load the prompt and put its texts over those copied
  // below.
  m_nId = pSource->m_nId;
  // Goes through SetAction so that the action lists the copy too. Parent, index, selection and
  // pressed state are not copied.
  SetAction(pSource->m_pAction);
  m_nTag = pSource->m_nTag;
  m_dwFlags = pSource->m_dwFlags;
  m_controlType = pSource->m_controlType;
  m_strCaption = pSource->m_strCaption;
  m_strShortcutText = pSource->m_strShortcutText;
  m_strShortcutTextAuto = pSource->m_strShortcutTextAuto;
  m_strTooltipText = pSource->m_strTooltipText;
  m_strDescriptionText = pSource->m_strDescriptionText;
  m_strParameter = pSource->m_strParameter;
  m_strKeyboardTip = pSource->m_strKeyboardTip;
  m_nCustomIconId = pSource->m_nCustomIconId;
  m_nIconId = pSource->m_nIconId;
  m_nHelpId = pSource->m_nHelpId;
  m_bTemporary = pSource->m_bTemporary;
  m_strCustomCaption = pSource->m_strCustomCaption;
  m_strCategory = pSource->m_strCategory;
  // Where the source was placed says nothing of the copy.
  m_dwHideFlags = pSource->m_dwHideFlags & ~kTKHidePlacement;
  m_bDefaultItem = pSource->m_bDefaultItem;
  m_bEnabled = pSource->m_bEnabled;
  m_bChecked = pSource->m_bChecked;
  m_customStyle = pSource->m_customStyle;
  m_buttonStyle = pSource->m_buttonStyle;
  // A width below the copy's own minimum is raised to it: 10 with a minimum of 25 becomes 25.
  m_nWidth = pSource->m_nWidth < GetCustomizeMinWidth() ? GetCustomizeMinWidth() : pSource->m_nWidth;
  m_nHeight = pSource->m_nHeight;
  m_szIcon = pSource->m_szIcon;
  m_bBeginGroup = pSource->m_bBeginGroup;
  m_bCloseSubMenuOnClick = pSource->m_bCloseSubMenuOnClick;
  m_nExecuteOnPressInterval = pSource->m_nExecuteOnPressInterval;
  CopyTemplateMap(m_mapDocTemplatesAssigned, pSource->m_mapDocTemplatesAssigned);
  CopyTemplateMap(m_mapDocTemplatesExcluded, pSource->m_mapDocTemplatesExcluded);
  // Called once, when all the values that the caption hook might read are in place.
  OnCaptionChanged();
}

CTKControl* CTKControl::Clone(BOOL bRecursive) {
  // Creates an object of the real class, so a derived control is cloned as its own kind. The
  // result is null if that class cannot be created, and otherwise passes to the caller.
  auto* pClone = static_cast<CTKControl*>(GetRuntimeClass()->CreateObject());
  if (pClone) pClone->Copy(this, bRecursive);
  return pClone;
}

CTKControl* CTKControl::FromCmdUI(CCmdUI* pCmdUI) {
  // A command update comes from a command bar only if m_pOther is one; any other window, or none,
  // gives null.
  auto* pBar = pCmdUI ? dynamic_cast<CTKCommandBar*>(pCmdUI->m_pOther) : nullptr;
  return pBar ? pBar->GetControl(static_cast<int>(pCmdUI->m_nIndex)) : nullptr;
}

BOOL CTKControl::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (nID == kRedrawCommandId && nCode == kRedrawCommandCode) {
    // Without animation, so that the new state appears straight away.
    RedrawParent(FALSE);
    return TRUE;
  }
  return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- accessibility ----

BEGIN_INTERFACE_MAP(CTKControl, CCmdTarget)
INTERFACE_PART(CTKControl, IID_IAccessible, Accessible)
END_INTERFACE_MAP()

HRESULT CTKControl::GetAccessibleParent(IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = m_pParent ? m_pParent->GetIDispatch(TRUE) : nullptr;
  // A control on no bar has no accessible parent and reports failure, with the out pointer set to
  // null.
  return *parent ? S_OK : E_FAIL;
}

HRESULT CTKControl::GetAccessibleChildCount(LONG* count) {
  // The control's popup bar is its only possible child, with index 1 in GetAccessibleChild.
  if (!count) return E_POINTER;
  *count = GetCommandBar() ? 1 : 0;
  return S_OK;
}

HRESULT CTKControl::GetAccessibleChild(VARIANT child, IDispatch** dispatch) {
  if (!dispatch) return E_POINTER;
  *dispatch = nullptr;
  CTKCommandBar* pBar = GetCommandBar();
  if (!pBar || GetChildIndex(&child) != 1) return E_INVALIDARG;
  *dispatch = pBar->GetIDispatch(TRUE);
  return *dispatch ? S_OK : E_FAIL;
}

HRESULT CTKControl::GetAccessibleName(VARIANT child, BSTR* name) {
  if (!name) return E_POINTER;
  if (GetChildIndex(&child) != CHILDID_SELF) return E_INVALIDARG;
  // "&Open" with the shortcut "Ctrl+O" is announced as "Open\tCtrl+O". The tooltip steps in only
  // when caption and shortcut are both empty.
  CString strName = CTKBarPaintManager::StripMnemonics(GetCaption());
  const CString strShortcut = GetShortcutText();
  if (!strShortcut.IsEmpty()) strName += u"\t" + strShortcut;
  if (strName.IsEmpty()) strName = GetTooltip();
  *name = AllocBstr(strName);
  return S_OK;
}

HRESULT CTKControl::GetAccessibleDescription(VARIANT child, BSTR* description) {
  if (!description) return E_POINTER;
  if (GetChildIndex(&child) != CHILDID_SELF) return E_INVALIDARG;
  *description = AllocBstr(GetDescription());
  return S_OK;
}

HRESULT CTKControl::GetAccessibleRole(VARIANT child, VARIANT* role) {
  if (!role) return E_POINTER;
  if (GetChildIndex(&child) != CHILDID_SELF) return E_INVALIDARG;
  if (!m_pParent || !m_pParent->GetSafeHwnd()) return E_UNEXPECTED;
  role->vt = VT_I4;
  // On tool bars and ribbons a control is a push button, or a menu button if it has a popup bar.
  // On the other bar types it is a menu item.
  const TKBarType type = m_pParent->GetType();
  if (type == TKBarType::Normal || type == TKBarType::Ribbon)
    role->lVal = GetCommandBar() ? ROLE_SYSTEM_BUTTONMENU : ROLE_SYSTEM_PUSHBUTTON;
  else role->lVal = ROLE_SYSTEM_MENUITEM;
  return S_OK;
}

HRESULT CTKControl::GetAccessibleState(VARIANT child, VARIANT* state) {
  if (!state) return E_POINTER;
  if (GetChildIndex(&child) != CHILDID_SELF) return E_INVALIDARG;
  LONG lState = STATE_SYSTEM_FOCUSABLE;
  // A bar's selected control has no window focus of its own, so selection is reported as focus for
  // screen readers to follow.
  if (GetSelected()) lState |= STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_HOTTRACKED;
  if (!IsVisible() || !m_pParent || !m_pParent->IsVisible()) lState |= STATE_SYSTEM_INVISIBLE;
  if (!GetEnabled()) lState |= STATE_SYSTEM_UNAVAILABLE;
  // Any value but 0 is reported as checked.
  if (GetChecked()) lState |= STATE_SYSTEM_CHECKED;
  if (GetPressed()) lState |= STATE_SYSTEM_PRESSED;
  if (GetCommandBar()) lState |= STATE_SYSTEM_HASPOPUP;
  state->vt = VT_I4;
  state->lVal = lState;
  return S_OK;
}

HRESULT CTKControl::GetAccessibleKeyboardShortcut(VARIANT child, BSTR* shortcut) {
  if (!shortcut) return E_POINTER;
  if (GetChildIndex(&child) != CHILDID_SELF) return E_INVALIDARG;
  // The character after the first single '&'.
  const CString strCaption = GetCaption();
  CString strKey;
  // "Save && E&xit" gives "x", as the doubled '&' is a literal one and is skipped whole. The bound
  // keeps i + 1 inside the text, so a trailing '&' gives no key.
  for (int i = 0; i + 1 < strCaption.GetLength(); ++i) {
    if (strCaption[i] != u'&') continue;
    if (strCaption[i + 1] == u'&') {
      ++i;
      continue;
    }
    strKey = strCaption.Mid(i + 1, 1);
    break;
  }
  *shortcut = AllocBstr(strKey);
  return S_OK;
}

HRESULT CTKControl::GetAccessibleDefaultAction(VARIANT child, BSTR* action) {
  if (!action) return E_POINTER;
  if (GetChildIndex(&child) != CHILDID_SELF) return E_INVALIDARG;
  *action = ::SysAllocString(u"Click");
  return S_OK;
}

// The selection flags are ignored: any request selects this control.
HRESULT CTKControl::AccessibleSelect(LONG, VARIANT child) {
  if (GetChildIndex(&child) != CHILDID_SELF) return E_INVALIDARG;
  if (!m_pParent) return E_UNEXPECTED;
  // Tracking starts first, so that the bar is already in that mode when the selection arrives.
  m_pParent->SetTrackingMode(TKTrackingMode::Tracking, FALSE, TRUE);
  m_pParent->SetSelected(m_nIndex, TRUE);
  return S_OK;
}

HRESULT CTKControl::AccessibleLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) {
  if (!left || !top || !width || !height) return E_POINTER;
  if (GetChildIndex(&child) != CHILDID_SELF) return E_INVALIDARG;
  *left = *top = *width = *height = 0;
  // A control that cannot be seen succeeds with an empty rectangle instead of failing.
  if (!m_pParent || !m_pParent->GetSafeHwnd() || !IsVisible()) return S_OK;
  CRect rc(m_rcControl);
  m_pParent->ClientToScreen(&rc);
  *left = rc.left;
  *top = rc.top;
  *width = rc.Width();
  *height = rc.Height();
  return S_OK;
}

HRESULT CTKControl::AccessibleHitTest(LONG x, LONG y, VARIANT* child) {
  if (!child) return E_POINTER;
  // Set before the tests, so that each miss returns S_FALSE with an empty variant.
  child->vt = VT_EMPTY;
  if (!m_pParent || !m_pParent->GetSafeHwnd()) return S_FALSE;
  CRect rcWindow;
  m_pParent->GetWindowRect(&rcWindow);
  const CPoint point(x, y);
  // The bar's window is tested first, because the control's rectangle alone could reach beyond the
  // visible bar.
  if (!rcWindow.PtInRect(point)) return S_FALSE;
  CPoint ptClient(point);
  m_pParent->ScreenToClient(&ptClient);
  if (!m_rcControl.PtInRect(ptClient)) return S_FALSE;
  child->vt = VT_I4;
  child->lVal = CHILDID_SELF;
  return S_OK;
}

HRESULT CTKControl::AccessibleDoDefaultAction(VARIANT child) {
  if (GetChildIndex(&child) != CHILDID_SELF) return E_INVALIDARG;
  OnClick(TRUE);
  return S_OK;
}

#ifndef NDEBUG
// Returns the first broken rule as text, or an empty string when the links hold: an action must
// list the control, and the collection must have it at m_nIndex.
std::string CTKControl::CheckInvariants() const {
  if (m_pAction) {
    bool bLinked = false;
    for (int i = 0; i < m_pAction->GetControlCount(); ++i) bLinked = bLinked || m_pAction->GetControl(i) == this;
    if (!bLinked) return "the control's action does not list it";
  }
  if (m_pControls && m_pControls->GetAt(m_nIndex) != this) return "the control is not at its index";
  return {};
}
#endif
