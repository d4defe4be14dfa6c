/*
 * Runs a text field on a bar by pairing a control with an edit window that can come and go.
 * SetRect makes, remakes and places the window, while the control caches the text so that it
 * outlives each window. GetRawText and SetRawText keep cache and window in step, and GetEditText
 * and SetEditText sit above them to keep the hint apart from real text. SetFocused enters edit
 * mode, which holds the mouse tracking until LeaveEditMode releases it. The window class at the
 * end uses a rich-edit library if one is usable and a plain edit control if not.
 */
#include "toolkit/commandbars/controledit.h"

#include "platform/framework/afxframe.h"
#include "platform/shell/richedit.h"
#include "platform/system/modules.h"
#include "toolkit/commandbars/autocompletewnd.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/refptr.h"

IMPLEMENT_SERIAL(CTKControlEdit, CTKControl, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

namespace {

constexpr int kSpinWidth = 17;
// A hint is text the user reads: it keeps 4.5:1 with the field, with room
// for its antialiased strokes, which never reach the full colour.
constexpr double kHintContrast = 5.0;
constexpr int kBuddyWidth = 18;
// Space kept above, below and to the right of the window; the left side uses the label gap, even
// when the label has no width.
constexpr int kFieldInset = 3;
constexpr int kLabelGap = 4;

}  // namespace

// ---- the control ----

CTKControlEdit::CTKControlEdit() {
  m_controlType = TKControlType::Edit;
  m_nWidth = 100;
}

// The order matters: the attachment goes before its window, and edit mode ends while the window
// still exists, so that the focus can be handed back. The window object goes last.
CTKControlEdit::~CTKControlEdit() {
  delete m_pAutoComplete;
  m_pAutoComplete = nullptr;
  LeaveEditMode();
  DestroyEditWindow();
  delete m_pEdit;
}

// Destroys the window but keeps the m_pEdit object, on which SetRect can create the next one. The
// text is saved on the way, through WM_DESTROY and OnEditWindowDestroyed.
void CTKControlEdit::DestroyEditWindow() {
  // The attachment belongs to the window.
  delete m_pAutoComplete;
  m_pAutoComplete = nullptr;
  if (m_pEdit && m_pEdit->GetSafeHwnd()) m_pEdit->DestroyWindow();
}

// Reads the window only after a change has marked the cache stale. The result may be the hint,
// which GetEditText filters out.
CString CTKControlEdit::GetRawText() {
  if (m_pEdit && m_pEdit->GetSafeHwnd() && m_bTextStale) {
    m_pEdit->GetWindowText(m_strText);
    m_bTextStale = FALSE;
  }
  return m_strText;
}

void CTKControlEdit::SetRawText(const CString& strText, BOOL bHint) {
  if (m_pEdit && m_pEdit->GetSafeHwnd()) {
    CString strWindow;
    m_pEdit->GetWindowText(strWindow);
    // Equal text is not set again, which would move the caret and raise a needless change.
    if (strWindow != strText) {
      // The field is emptied with the flag up, so the passing empty text is not reported as an
      // edit. Only the second call can report one, and only while the field has the focus.
      m_bSettingText = TRUE;
      m_pEdit->SetWindowText(u"");
      m_bSettingText = FALSE;
      m_pEdit->SetWindowText(strText);
    }
  }
  // These follow the window calls because the change notice those raise marks the text stale and
  // can clear the hint flag.
  m_strText = strText;
  m_bTextStale = FALSE;
  m_bHintShown = bHint;
  if (m_pEdit && m_pEdit->GetSafeHwnd()) m_pEdit->Invalidate();
}

CString CTKControlEdit::GetEditText() {
  if (m_bHintShown) return CString();
  return GetRawText();
}

// With the hint "Search" and no focus, setting an empty text puts "Search" in the window and
// raises the hint flag, and GetEditText still returns an empty string.
void CTKControlEdit::SetEditText(const CString& strText) {
  const bool bFocus = m_pEdit && m_pEdit->GetSafeHwnd() && ::GetFocus() == m_pEdit->GetSafeHwnd();
  // A field being edited never shows the hint: the user would type after it.
  if (strText.IsEmpty() && !m_strEditHint.IsEmpty() && !bFocus) SetRawText(m_strEditHint, TRUE);
  else SetRawText(strText, FALSE);
}

void CTKControlEdit::SetEditHint(const CString& strHint) {
  // The old hint has to go first, or the test below would take it for text and never show the new
  // one.
  if (m_bHintShown) SetRawText(CString(), FALSE);
  m_strEditHint = strHint;
  const bool bFocus = m_pEdit && m_pEdit->GetSafeHwnd() && ::GetFocus() == m_pEdit->GetSafeHwnd();
  if (GetRawText().IsEmpty() && !strHint.IsEmpty() && !bFocus) SetRawText(strHint, TRUE);
}

void CTKControlEdit::SetReadOnly(BOOL bReadOnly) {
  m_bReadOnly = bReadOnly;
  if (m_pEdit && m_pEdit->GetSafeHwnd()) m_pEdit->SendMessage(EM_SETREADONLY, bReadOnly, 0);
}

// The flags are kept even without a window, since SetRect attaches again for each window it
// creates. The previous attachment is deleted first, so there is at most one.
void CTKControlEdit::SetShellAutoComplete(DWORD dwFlags) {
  m_dwShellAutoCompleteFlags = dwFlags;
  delete m_pAutoComplete;
  m_pAutoComplete = CTKControlComboBoxAutoCompleteWnd::Create(m_pEdit ? m_pEdit->GetSafeHwnd() : nullptr, dwFlags);
}

void CTKControlEdit::ShowSpinButtons(BOOL bShow) {
  m_bSpinButtons = bShow;
  // The control's rectangle may stay the same while the field inside it changes, so this flag
  // makes the next SetRect go past its shortcut.
  m_bDelayLayout = TRUE;
  DelayLayout();
}

void CTKControlEdit::SetBuddyButtonId(int nId) {
  m_nBuddyButtonId = nId;
  m_bDelayLayout = TRUE;
  DelayLayout();
}

void CTKControlEdit::SetTextLimit(int nLimit) {
  m_nTextLimit = nLimit;
  // Zero is not sent, here or in SetRect, so a new window then keeps the default limit of its
  // class.
  if (m_pEdit && m_pEdit->GetSafeHwnd() && nLimit != 0) m_pEdit->SendMessage(EM_LIMITTEXT, nLimit, 0);
}

void CTKControlEdit::SetLabelWidth(int nWidth) {
  if (nWidth == m_nLabelWidth) return;
  m_nLabelWidth = nWidth;
  // Only marks the field; the new width takes effect at the next SetRect.
  m_bDelayLayout = TRUE;
}

CRect CTKControlEdit::GetSpinButtonsRect() const {
  if (!m_bSpinButtons) return CRect();
  const CRect& rc = m_rcControl;
  // For a control of (0,0)-(150,22) this gives 132 to 149, which is the 17 pixels of kSpinWidth.
  return CRect(rc.right - kBuddyWidth, rc.top + 1, rc.right - 1, rc.bottom - 1);
}

CRect CTKControlEdit::GetBuddyButtonRect() const {
  // An empty rectangle contains no point, so OnClick can test it without asking whether the button
  // exists.
  if (m_nBuddyButtonId <= 0) return CRect();
  const CRect& rc = m_rcControl;
  CRect rcBuddy(rc.right - kBuddyWidth - 1, rc.top + 1, rc.right - 1, rc.bottom - 1);
  // Makes room for the spin buttons: in a control 150 wide the button moves from 131-149 to
  // 114-132, where the spin buttons begin.
  if (m_bSpinButtons) rcBuddy.OffsetRect(-kSpinWidth, 0);
  return rcBuddy;
}

// In a control of (0,0)-(150,22) with a label of 40, no icon and both kinds of button, the window
// runs from 44 to 147 - 18 - 17 = 112 and from 3 to 19, before the shift below.
CRect CTKControlEdit::GetEditWindowRect() const {
  CRect rc(m_rcControl.left + m_nLabelWidth + kLabelGap, m_rcControl.top + kFieldInset,
           m_rcControl.right - kFieldInset, m_rcControl.bottom - kFieldInset);
  AddEditIconWidth(rc);
  if (m_nBuddyButtonId > 0) rc.right -= kBuddyWidth;
  if (m_bSpinButtons) rc.right -= kSpinWidth;
  if (CTKBarPaintManager* pPaintManager = GetPaintManager(); pPaintManager && pPaintManager->m_nEditHeight > 0)
    rc.OffsetRect(0, 1);
  return rc;
}

void CTKControlEdit::AddEditIconWidth(CRect& rc) const { rc.left += TKEditIconRoom(GetImageManager(), m_nEditIconId); }

void CTKControlEdit::UpdateEditWindowVisibility() {
  if (!m_pEdit || !m_pEdit->GetSafeHwnd()) return;
  // A control outside a collection or on a bar without a window counts as hidden; ResetAction
  // relies on the first case.
  const bool bShow = m_pControls && m_pParent && IsVisible() && m_pParent->GetSafeHwnd();
  m_pEdit->SetWindowPos(nullptr, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                            (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void CTKControlEdit::SetRect(CRect rcControl) {
  // Taken before the window may be destroyed, and without the hint, so that it can be put back
  // further down.
  const CString strText = GetEditText();
  if (!m_pEdit) {
    m_pEdit = CreateEditWindow();
    m_pEdit->SetOwner(this);
  }
  // A mirrored window or one on another parent is not adapted but destroyed, and a new one is made
  // below.
  if (m_pEdit->GetSafeHwnd() && ((m_pEdit->GetExStyle() & WS_EX_LAYOUTRTL) != 0 ||
                                 !m_pParent || ::GetParent(m_pEdit->GetSafeHwnd()) != m_pParent->GetSafeHwnd()))
    DestroyEditWindow();
  // The shortcut needs a live window as well as an equal rectangle, or a field just destroyed
  // would not come back.
  if (rcControl == m_rcControl && m_pEdit->GetSafeHwnd() && !m_bDelayLayout) return;
  m_rcControl = rcControl;
  if (!m_pParent || !m_pParent->GetSafeHwnd()) return;
  if (!m_pEdit->GetSafeHwnd()) {
    // A field that cannot be made leaves the control drawn without one.
    if (!m_pEdit->CreateField(m_dwEditStyle | WS_CHILD | ES_AUTOHSCROLL, m_pParent)) return;
    // A new window knows nothing of the control's state, so enabling, auto-completion and the
    // limit are applied again.
    if (GetEnabled() == 0) m_pEdit->EnableWindow(FALSE);
    if (m_dwShellAutoCompleteFlags != 0) SetShellAutoComplete(m_dwShellAutoCompleteFlags);
    if (m_nTextLimit != 0) m_pEdit->SendMessage(EM_LIMITTEXT, m_nTextLimit, 0);
  }
  if (CTKBarPaintManager* pPaintManager = GetPaintManager())
    if (CFont* pFont = pPaintManager->GetIconFont())
      m_pEdit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont->GetSafeHandle()), FALSE);
  // Follows the font, so that margins the window chose for the new font do not remain.
  m_pEdit->SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  // A field being edited keeps its text untouched, since setting it could disturb the caret and
  // what the user is typing.
  if (::GetFocus() != m_pEdit->GetSafeHwnd()) SetEditText(strText);
  m_pEdit->SendMessage(EM_SETREADONLY, m_bReadOnly, 0);
  const CRect rcEdit = GetEditWindowRect();
  m_pEdit->MoveWindow(rcEdit.left, rcEdit.top, rcEdit.Width(), rcEdit.Height(), TRUE);
  UpdateEditWindowVisibility();
  m_bDelayLayout = FALSE;
}

void CTKControlEdit::OnEnabledChanged() {
  if (m_pEdit && m_pEdit->GetSafeHwnd()) {
    m_pEdit->EnableWindow(GetEnabled() != 0);
    m_pEdit->Invalidate();
  }
}

// Sets the text and background colours in the DC as well as returning the brush, so text and field
// match. The disabled grey wins over the hint's grey, which is adjusted to stay readable on the
// background. The brush stays with m_fieldBrush.
HBRUSH CTKControlEdit::GetFieldBrush(CDC* pDC) {
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  const COLORREF clrBack = pPaintManager ? pPaintManager->GetControlEditBackColor(this) : ::GetSysColor(COLOR_WINDOW);
  COLORREF clrText = ::GetSysColor(COLOR_WINDOWTEXT);
  if (GetEnabled() == 0) clrText = ::GetSysColor(COLOR_GRAYTEXT);
  else if (m_bHintShown && !m_strEditHint.IsEmpty())
    clrText = CTKColorManager::ReadableGrey(&clrBack, 1, ::GetSysColor(COLOR_GRAYTEXT), kHintContrast);
  pDC->SetTextColor(clrText);
  pDC->SetBkColor(clrBack);
  return m_fieldBrush.Get(clrBack);
}

// ---- edit mode ----

void CTKControlEdit::SetFocused(BOOL bFocused) {
  if (bFocused == m_bFocused) return;
  const HWND hwndEdit = m_pEdit ? m_pEdit->GetSafeHwnd() : nullptr;
  if (bFocused) {
    if (!hwndEdit) return;
    // Set before the focus moves, because that calls back into OnSetFocus and SetFocused(TRUE),
    // which then returns at the first line.
    m_bFocused = TRUE;
    if (::GetFocus() != hwndEdit) ::SetFocus(hwndEdit);
    if (m_pParent && m_pParent->GetSafeHwnd()) {
      m_pParent->SetTrackingMode(TKTrackingMode::Tracking, FALSE, FALSE);
      m_pParent->SetSelected(m_nIndex, FALSE);
    }
    m_inputHold.HoldMouse();
    NotifySite(EN_SETFOCUS);
  } else {
    // Clears m_bFocused before the focus goes back, so the OnKillFocus this causes finds nothing
    // to do and the site hears of the loss once.
    LeaveEditMode();
    NotifySite(EN_KILLFOCUS);
  }
  RedrawParent(FALSE);
}

void CTKControlEdit::LeaveEditMode() {
  m_bFocused = FALSE;
  // The count comes down exactly once, whatever ends edit mode.
  m_inputHold.ReleaseMouse();
  const HWND hwndEdit = m_pEdit ? m_pEdit->GetSafeHwnd() : nullptr;
  // Focus is given back only if the field still has it; otherwise the user has already gone
  // elsewhere and must not be pulled away.
  m_inputHold.ReturnFocus(hwndEdit && ::GetFocus() == hwndEdit, nullptr);
}

void CTKControlEdit::OnSetFocus(HWND hwndOld) {
  // The hint goes before the text is remembered, so that Escape restores the real text and typing
  // starts in an empty field.
  if (m_bHintShown) SetRawText(CString(), FALSE);
  m_strTextAtFocus = GetEditText();
  m_inputHold.RememberFocusOwner(hwndOld, m_pParent);
  if (m_pParent) m_pParent->SetPopupedControl(-1);
  SetFocused(TRUE);
  if (m_pAutoComplete) m_pAutoComplete->SetupHook(TRUE);
}

void CTKControlEdit::OnKillFocus() {
  // A user who deletes "abc" and leaves sees the hint again, while GetEditText goes on returning
  // an empty string.
  if (!m_strEditHint.IsEmpty() && m_pEdit && m_pEdit->GetSafeHwnd() && GetRawText().IsEmpty())
    SetRawText(m_strEditHint, TRUE);
  SetFocused(FALSE);
  if (m_pAutoComplete) m_pAutoComplete->SetupHook(FALSE);
}

void CTKControlEdit::OnTextChangedInWindow() {
  // Only marks the cache; the text is fetched when somebody asks, not at each keystroke. A change
  // made while the field has no focus goes no further than this mark.
  m_bTextStale = TRUE;
  if (m_pEdit && ::GetFocus() == m_pEdit->GetSafeHwnd() && !m_bSettingText) {
    // What the user typed is theirs, even when it reads like the hint.
    m_bHintShown = FALSE;
    OnEditChanged();
  }
  if (m_pEdit) m_pEdit->SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
}

void CTKControlEdit::OnEditChanged() { NotifySite(EN_CHANGE); }

// The last moment at which the window can be read. Afterwards GetRawText answers from the cache,
// and SetRect fills the next window from it.
void CTKControlEdit::OnEditWindowDestroyed() {
  if (m_pEdit && m_pEdit->GetSafeHwnd()) {
    m_pEdit->GetWindowText(m_strText);
    m_bTextStale = FALSE;
  }
}

BOOL CTKControlEdit::SetSelected(int nSelected) {
  const BOOL bChanged = CTKControl::SetSelected(nSelected);
  // Edit mode depends on the selection, so an item that loses it stops being edited too.
  if (nSelected == kTKSelectedNone) SetFocused(FALSE);
  if (m_pEdit && m_pEdit->GetSafeHwnd()) m_pEdit->Invalidate();
  return bChanged;
}

void CTKControlEdit::SetParent(CTKCommandBar* pParent) {
  if (!pParent) {
    // Leaving the bar: the lock count a focused field holds goes with it,
    // or every bar would stay deaf to hovering.
    if (m_bFocused) SetFocused(FALSE);
    LeaveEditMode();
    // The window is a child of the old bar, so it goes before the base takes the null parent.
    DestroyEditWindow();
  }
  CTKControl::SetParent(pParent);
}

// Inside a collection only the visibility is refreshed. Outside one the window is hidden first and
// then destroyed, before the base resets the rest.
void CTKControlEdit::ResetAction() {
  UpdateEditWindowVisibility();
  if (!m_pControls) {
    LeaveEditMode();
    DestroyEditWindow();
  }
  CTKControl::ResetAction();
}

void CTKControlEdit::OnMouseHover() {
  if (GetMouseManager()->IsSuspended()) return;
  CTKControl::OnMouseHover();
}

// A popup bar shows the caption whatever the style. Elsewhere an empty caption never shows, and a
// style without a caption can still show one through m_bShowLabel.
BOOL CTKControlEdit::IsCaptionVisible() {
  if (m_pParent && m_pParent->IsPopupBar()) return TRUE;
  if (GetCaption().IsEmpty()) return FALSE;
  const TKButtonStyle style = GetStyle();
  if (style == TKButtonStyle::Caption || style == TKButtonStyle::IconAndCaption ||
      style == TKButtonStyle::IconAboveCaption)
    return TRUE;
  return m_bShowLabel;
}

// The text is not compared here, so differing contents alone do not make two fields unequal.
BOOL CTKControlEdit::IsEqual(CTKControl* pOther) {
  return CTKControl::IsEqual(pOther) && pOther->IsKindOf(RUNTIME_CLASS(CTKControlEdit));
}

void CTKControlEdit::SetHideFlags(DWORD dwFlags) {
  if (dwFlags == m_dwHideFlags) return;
  m_dwHideFlags = dwFlags;
  UpdateEditWindowVisibility();
  DelayLayout();
}

void CTKControlEdit::OnCalcDynamicSize(DWORD dwMode) {
  // The field has no vertical form: docked at a side it is hidden as a whole, and a horizontal
  // layout clears the flag again.
  SetHideFlag(kTKHideVertical, (dwMode & LM_VERTDOCK) != 0);
}

void CTKControlEdit::Copy(CTKControl* pSource, BOOL bRecursive) {
  CTKControl::Copy(pSource, bRecursive);
  auto* pEdit = dynamic_cast<CTKControlEdit*>(pSource);
  if (!pEdit) return;
  m_dwEditStyle = pEdit->m_dwEditStyle;
  m_bShowLabel = pEdit->m_bShowLabel;
  m_bReadOnly = pEdit->m_bReadOnly;
  m_strEditHint = pEdit->m_strEditHint;
  // Comes after the hint is copied, because an empty text shows the hint. The source's own hint is
  // not taken for text, as GetEditText leaves it out.
  SetEditText(pEdit->GetEditText());
  m_dwShellAutoCompleteFlags = pEdit->m_dwShellAutoCompleteFlags;
  m_bSpinButtons = pEdit->m_bSpinButtons;
  m_nTextLimit = pEdit->m_nTextLimit;
  m_nEditIconId = pEdit->m_nEditIconId;
  m_nBuddyButtonId = pEdit->m_nBuddyButtonId;
}

// ---- mouse ----

void CTKControlEdit::OnMouseMove(CPoint point) {
  int nState = m_nSelected;
  if (GetEnabled() != 0 && m_bSpinButtons && nState != kTKSelectedNone) {
    const CRect rcSpin = GetSpinButtonsRect();
    const int nMiddle = (rcSpin.top + rcSpin.bottom) / 2;
    if (rcSpin.PtInRect(point)) nState = point.y < nMiddle ? kStateSpinUp : kStateSpinDown;
    else if (nState == kStateSpinUp || nState == kStateSpinDown) nState = kTKSelectedMouse;
  }
  if (GetEnabled() != 0 && m_nBuddyButtonId > 0 && nState != kTKSelectedNone) {
    if (GetBuddyButtonRect().PtInRect(point)) nState = kStateBuddy;
    else if (nState == kStateBuddy) nState = kTKSelectedMouse;
  }
  if (nState != m_nSelected) {
    m_nSelected = nState;
    RedrawParent(FALSE);
  }
}

void CTKControlEdit::OnClick(BOOL bKeyboard, CPoint pt) {
  if (IsCustomizeMode()) {
    CustomizeStartDrag(pt);
    return;
  }
  const HWND hwndEdit = m_pEdit ? m_pEdit->GetSafeHwnd() : nullptr;
  // By keyboard the first call moves the focus into the field, and a call while it is there
  // executes.
  if (bKeyboard) {
    if (hwndEdit && ::GetFocus() == hwndEdit) OnExecute();
    else if (hwndEdit) ::SetFocus(hwndEdit);
    return;
  }
  // Read-only blocks the spin buttons, which change the text, but not the buddy button.
  if (GetEnabled() != 0 && !m_bReadOnly && GetSpinButtonsRect().PtInRect(pt)) TrackSpinButton(pt);
  else if (GetEnabled() != 0 && GetBuddyButtonRect().PtInRect(pt)) TrackBuddyButton(pt);
  else if (hwndEdit) ::SetFocus(hwndEdit);
}

// ---- keys ----

int CTKControlEdit::OnHookKeyDown(UINT nChar, LPARAM) {
  const HWND hwndEdit = m_pEdit ? m_pEdit->GetSafeHwnd() : nullptr;
  if (!m_bFocused || !hwndEdit) return kTKKeyRefused;
  // While an input method composes text, its keys belong to it, Enter and Escape included, so this
  // test precedes theirs.
  if (m_pEdit->IsComposing()) return kTKKeyToWindow;
  if (nChar == VK_TAB || nChar == VK_RETURN) return kTKKeyRefused;
  if (nChar == VK_ESCAPE) {
    const bool bPopup = m_pParent && m_pParent->IsPopupBar();
    const CString strText = m_strTextAtFocus;
    // Leaving edit mode notifies the site, whose handler may drop the last reference to this
    // control, yet the text is still to be restored.
    const CTKRefPtr holdSelf(this);
    SetFocused(FALSE);
    SetEditText(strText);
    // In a popup bar Escape is used up by ending the edit; on other bars it is passed on.
    return bPopup ? kTKKeyTaken : kTKKeyRefused;
  }
  if ((nChar == VK_UP || nChar == VK_DOWN) && GetEnabled() != 0 && !m_bReadOnly && m_bSpinButtons) {
    OnSpin(1, nChar == VK_UP ? +1 : -1);
    // The spin may have run code that moved the focus, so the text is selected only if the field
    // still has it.
    if (::GetFocus() == hwndEdit) {
      m_pEdit->SetSel(0, -1);
      m_pEdit->SendMessage(EM_SCROLLCARET, 0, 0);
    }
    return kTKKeyTaken;
  }
  return ForwardEditKey(nChar) ? kTKKeyTaken : kTKKeyToWindow;
}

BOOL CTKControlEdit::ForwardEditKey(UINT nChar) { return m_pEdit && m_pEdit->ForwardEditKey(nChar); }

// ---- stored form ----

void CTKControlEdit::DoPropExchange(CTKPropExchange* pPX) {
  CTKControl::DoPropExchange(pPX);
  BOOL bShowLabel = m_bShowLabel;
  int nWidth = m_nWidth;
  BOOL bReadOnly = m_bReadOnly;
  CString strHint = m_strEditHint;
  int nAutoComplete = static_cast<int>(m_dwShellAutoCompleteFlags);
  int nEditStyle = static_cast<int>(m_dwEditStyle);
  BOOL bSpin = m_bSpinButtons;
  int nTextLimit = m_nTextLimit;
  int nIconId = m_nEditIconId;
  int nBuddyId = m_nBuddyButtonId;
  const int nSchema = pPX->m_nSchema;
  if (nSchema >= kTKSchemaEditLabel) {
    PropExchangeBoolDefault(pPX, u"HasLabel", &bShowLabel, FALSE);
    PropExchangeIntDefault(pPX, u"Width", &nWidth, 0);
  }
  if (nSchema >= kTKSchemaEditReadOnly) PropExchangeBoolDefault(pPX, u"ReadOnly", &bReadOnly, FALSE);
  if (nSchema >= kTKSchemaEditHint) {
    PropExchangeStringDefault(pPX, u"EditHint", &strHint, u"");
    PropExchangeIntDefault(pPX, u"ShellAutoCompleteFlags", &nAutoComplete, 0);
  }
  if (nSchema >= kTKSchemaEditStyle) PropExchangeIntDefault(pPX, u"EditStyle", &nEditStyle, 0);
  if (nSchema >= kTKSchemaEditSpinButtons) PropExchangeBoolDefault(pPX, u"ShowSpinButtons", &bSpin, FALSE);
  if (nSchema >= kTKSchemaEditTextLimit) PropExchangeIntDefault(pPX, u"TextLimit", &nTextLimit, 0);
  if (nSchema >= kTKSchemaEditIcon) PropExchangeIntDefault(pPX, u"EditIconId", &nIconId, 0);
  if (nSchema >= kTKSchemaEditBuddyButton) PropExchangeIntDefault(pPX, u"BuddyButtonId", &nBuddyId, 0);
  if (!pPX->IsLoading()) return;
  // Only sane values replace the control's own.
  if (nWidth < 0 || nTextLimit < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  m_bShowLabel = bShowLabel != FALSE;
  m_nWidth = nWidth;
  m_bReadOnly = bReadOnly != FALSE;
  m_strEditHint = strHint;
  m_dwEditStyle = static_cast<DWORD>(nEditStyle);
  m_bSpinButtons = bSpin != FALSE;
  m_nTextLimit = nTextLimit;
  m_nEditIconId = nIconId;
  m_nBuddyButtonId = nBuddyId;
  // Goes through the setter, so that a window already present is attached with the loaded flags.
  SetShellAutoComplete(static_cast<DWORD>(nAutoComplete));
  if (GetRawText().IsEmpty() && !m_strEditHint.IsEmpty()) SetRawText(m_strEditHint, TRUE);
}

// ---- the edit window ----

IMPLEMENT_DYNAMIC(CTKControlEditCtrl, CTKCommandBarEditCtrl)

namespace {

constexpr UINT kRichEditSetTextMode = WM_USER + 89;
constexpr WPARAM kRichEditPlainSingleUndo = 0x1 | 0x4;  // plain text, one level of undo
constexpr LPARAM kRichEditNotifyChange = 0x1;

// The rich-edit library, loaded once per process and freed at exit.
class CRichEditLibraryHolder {
 public:
  CRichEditLibraryHolder() {
    struct Candidate {
      const char16_t* szModule;
      const char16_t* szClass;
      BOOL bVersion2;
    };
    // Tried in this order, and the first module whose class is registered is kept. If neither
    // qualifies, m_library stays as constructed.
    for (const Candidate& c : {Candidate{u"RICHED20.DLL", u"RichEdit20W", TRUE}, Candidate{u"RICHED32.DLL", u"RICHEDIT", FALSE}}) {
      const HMODULE hModule = ::LoadLibraryW(c.szModule);
      if (!hModule) continue;
      // A module that loads without registering its window class is no
      // use to a field.
      WNDCLASSW wc{};
      if (::GetClassInfoW(nullptr, c.szClass, &wc)) {
        m_library = {hModule, c.szClass, c.bVersion2};
        return;
      }
      ::FreeLibrary(hModule);
    }
  }
  ~CRichEditLibraryHolder() {
    if (m_library.hModule) ::FreeLibrary(m_library.hModule);
  }
  // A copy would free the same module a second time.
  CRichEditLibraryHolder(const CRichEditLibraryHolder&) = delete;
  CRichEditLibraryHolder& operator=(const CRichEditLibraryHolder&) = delete;
  const TKRichEditLibrary& Get() const { return m_library; }

 private:
  TKRichEditLibrary m_library;
};

}  // namespace

const TKRichEditLibrary& GetRichEditLibrary() {
  // Built at the first call, so nothing is loaded until a field needs it.
  static const CRichEditLibraryHolder holder;
  return holder.Get();
}

BOOL CTKControlEditCtrl::CreateField(DWORD dwStyle, CWnd* pParent) {
  // No rich-edit window class is registered here: a plain EDIT it is.
  const TKRichEditLibrary& library = GetRichEditLibrary();
  if (library.hModule) {
    // Once a library was found, a failure here is final; there is no second try with a plain edit
    // control.
    if (!CreateEx(0, library.szClass, u"", dwStyle, CRect(0, 0, 0, 0), pParent, 0)) return FALSE;
    // A rich edit sends no change notices until its event mask asks for them, and the cached text
    // depends on them.
    SendMessage(EM_SETEVENTMASK, 0, kRichEditNotifyChange);
    // The text mode can be changed only while the control is empty, so it is set right after
    // creation.
    SendMessage(kRichEditSetTextMode, kRichEditPlainSingleUndo, 0);
    return TRUE;
  }
  return Create(dwStyle, CRect(0, 0, 0, 0), pParent, 0);
}

LRESULT CTKControlEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CTKControlEdit* pOwner = m_pOwner;
  if (LRESULT lResult = 0; HandleOwnerMessage(message, wParam, lParam, lResult)) return lResult;
  switch (message) {
    case WM_RBUTTONDOWN:
      if (pOwner) {
        // The field takes the focus first, so the menu opens on a field in edit mode. If no menu
        // is shown, the click goes on to the base.
        if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
        if (ShowContextMenu(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))) return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      // In customize mode the click never reaches the window, so no caret is set. It becomes the
      // start of a drag, in the bar's coordinates, if the control may be customized.
      if (pOwner && pOwner->IsCustomizeMode()) {
        if (pOwner->IsCustomizable()) {
          CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
          if (CTKCommandBar* pBar = pOwner->GetParent(); pBar && pBar->GetSafeHwnd())
            ::MapWindowPoints(m_hWnd, pBar->GetSafeHwnd(), &pt, 1);
          pOwner->OnClick(FALSE, pt);
        }
        return 0;
      }
      break;
    case WM_DESTROY:
      // Runs before the base handles the message, while the text can still be read.
      if (pOwner) pOwner->OnEditWindowDestroyed();
      break;
    default:
      break;
  }
  return CTKCommandBarEditCtrl::WindowProc(message, wParam, lParam);
}
