/*
 * Implements a combo box on a command bar whose field is either a real edit window or text painted
 * by the control, with a drop-down bar held in m_pCommandBar. The edit object can exist without a
 * window: SetRect makes the window once the bar has one, and applies the settings remembered until
 * then. Typing enters at OnTextChangedInWindow and moves the list's selection to match, while
 * SetCurSel goes the other way and writes the chosen item into the field. The text is cached in
 * m_strText, with one flag for a stale cache and another for a hint standing in for text.
 * SetFocused and LeaveInput bracket the time the combo holds the input, and the selection saved at
 * its start is what a cancel returns to.
 */
#include "toolkit/commandbars/combobox.h"

#include <algorithm>

#include "platform/base/exceptions.h"
#include "platform/framework/afxdlg.h"
#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/autocompletewnd.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsinternal.h"
#include "toolkit/commandbars/controlaction.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/refptr.h"

// Turns a stored number into a style, or into nothing when it is out of range. The upper bound is
// the number of CaptionBeside, so a style added with a higher number needs this check changed too.
std::optional<TKComboStyle> TKComboStyleFromNumber(int nStyle) {
  if (nStyle < 0 || nStyle > TKComboStyleNumber(TKComboStyle::CaptionBeside)) return std::nullopt;
  return static_cast<TKComboStyle>(nStyle);
}

// VERSIONABLE_SCHEMA lets an archive with another schema number through to the loading code, and
// DoPropExchange then reads the fields that belong to that number.
IMPLEMENT_SERIAL(CTKControlComboBox, CTKControlPopup, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

namespace {

// GetEditWindowRect and Draw both use these two distances, so the edit window and the painted text
// start at the same place.
constexpr int kFieldInset = 3;
constexpr int kLabelGap = 4;
// The drop-down button when the look gives no width of its own.
constexpr int kDropDownButtonWidth = 12;
// A row's height where no look measures.
constexpr int kDefaultHeight = 22;
// The action's property whose change swaps the hint.
constexpr int kActionPropertyHint = 4;
// The action's property whose change shows or hides the edit window.
constexpr int kActionPropertyVisible = 2;

// GetKeyState sets the high bit of a SHORT while the key is down, which makes the value negative.
bool IsKeyDown(int vk) { return ::GetKeyState(vk) < 0; }

}  // namespace

CTKControlComboBox::CTKControlComboBox(CTKCommandBars* pCommandBars) {
  m_controlType = TKControlType::ComboBox;
  m_nWidth = kDefaultWidth;
  // The list's window is made when the list first needs it (its first
  // item, or its first drop-down): most combos of a ribbon get a gallery in
  // its place and never need one.
  const auto pList = CTKRefPtr<CTKControlComboBoxList>::Adopt(CTKControlComboBoxList::CreateComboBoxList(pCommandBars));
  // The control takes the creation reference.
  SetCommandBar(pList.Get());
}

CTKControlComboBox::~CTKControlComboBox() {
  // An open list must not keep a pointer to this control.
  if (m_pCommandBar && m_pCommandBar->IsTrackingMode()) m_pCommandBar->SetTrackingMode(TKTrackingMode::Off);
  // The drop-down is reference counted and may outlive this control, so its way back to the owner
  // is cut here.
  if (CTKControlComboBoxPopupBar* pDropDown = GetDropDown()) pDropDown->ForgetOwner(this);
  delete m_pAutoComplete;
  m_pAutoComplete = nullptr;
  // Has to come before the edit window goes: LeaveInput asks whether that window has the focus in
  // order to give it back.
  LeaveInput();
  DestroyEditWindow();
  delete m_pEdit;
}

// ---- style and settings ----

void CTKControlComboBox::SetDropDownStyle(BOOL bDropDown) {
  // Makes or drops just the edit object. Its window follows with the next SetRect, which the flag
  // and the layout request below bring about.
  m_bDropDown = bDropDown;
  if (bDropDown) {
    if (!m_pEdit) {
      m_pEdit = CreateEditControl();
      m_pEdit->SetOwnerCombo(this);
    }
  } else if (m_pEdit) {
    LeaveInput();
    DestroyEditWindow();
    delete m_pEdit;
    m_pEdit = nullptr;
  }
  // Without this flag SetRect could return early for an unchanged rectangle.
  m_bThemeChanged = TRUE;
  DelayLayout();
}

// The flags are kept even when there is no window yet; SetRect calls this again once it has made
// one. Zero takes an existing completion away.
void CTKControlComboBox::SetShellAutoComplete(DWORD dwFlags) {
  m_dwShellAutoCompleteFlags = dwFlags;
  delete m_pAutoComplete;
  m_pAutoComplete = nullptr;
  if (dwFlags == 0 || !HasEditWindow()) return;
  m_pAutoComplete = new CTKControlComboBoxAutoCompleteWnd();
  // The shell here refuses: the combo goes on without its completion.
  if (FAILED(m_pAutoComplete->ShellAutoComplete(m_pEdit->GetSafeHwnd(), dwFlags))) {
    delete m_pAutoComplete;
    m_pAutoComplete = nullptr;
  }
}

// The limit is also remembered for a window made later, to which SetRect sends it.
void CTKControlComboBox::SetTextLimit(int nLimit) {
  m_nTextLimit = nLimit;
  if (HasEditWindow() && nLimit != 0) m_pEdit->SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nLimit), 0);
}

// ---- the drop-down ----

CTKControlComboBoxPopupBar* CTKControlComboBox::GetDropDown() const {
  return dynamic_cast<CTKControlComboBoxPopupBar*>(m_pCommandBar.Get());
}

// Gives null both for a missing drop-down and for one that is not a list, such as a gallery, so
// callers have one test for "no items to search".
CTKControlComboBoxPopupBar* CTKControlComboBox::GetListLikeDropDown() const {
  CTKControlComboBoxPopupBar* pDropDown = GetDropDown();
  return pDropDown && pDropDown->IsListLike() ? pDropDown : nullptr;
}

// A list's own selection takes precedence; m_nOwnSel answers when the drop-down is not list-like.
int CTKControlComboBox::GetCurSel() const {
  if (CTKControlComboBoxPopupBar* pList = GetListLikeDropDown()) return pList->GetCurSel();
  return m_nOwnSel;
}

void CTKControlComboBox::SetCurSel(int nIndex) {
  // Both numbers have to agree before the call is dropped. With the list already at 3 but
  // m_nOwnSel still at 1, SetCurSel(3) goes through, so the field's text is updated and the site
  // is told.
  if (nIndex == GetCurSel() && nIndex == m_nOwnSel) return;
  m_nOwnSel = nIndex;
  if (CTKControlComboBoxPopupBar* pDropDown = GetDropDown()) pDropDown->SetCurSel(nIndex);
  OnSelChanged();
}

int CTKControlComboBox::GetListIconId() const {
  auto* pList = dynamic_cast<CTKControlComboBoxList*>(m_pCommandBar.Get());
  return pList ? pList->GetListIconId() : -1;
}

// ---- text ----

BOOL CTKControlComboBox::EditHasFocus() const {
  return HasEditWindow() && ::GetFocus() == m_pEdit->GetSafeHwnd();
}

// Reads the window just when a change has marked the cache stale. The result may be the hint;
// GetEditText is the one that filters it out.
CString CTKControlComboBox::GetRawText() {
  if (HasEditWindow() && m_bTextStale) {
    m_pEdit->GetWindowText(m_strText);
    m_bTextStale = FALSE;
  }
  return m_strText;
}

// The one place that writes the field's text, the cache and the hint flag together, so the three
// stay in step.
void CTKControlComboBox::SetRawTextInternal(const CString& strText, BOOL bHint) {
  if (HasEditWindow()) {
    CString strWindow;
    m_pEdit->GetWindowText(strWindow);
    // Setting an equal text again would needlessly move the caret.
    if (strWindow != strText) {
      // The control fills the window: no typing to answer.
      m_bSettingText = TRUE;
      m_pEdit->SetWindowText(strText);
      m_bSettingText = FALSE;
    }
    m_pEdit->Invalidate();
  }
  m_strText = strText;
  // Cleared after SetWindowText, because the change it causes marks the cache stale again through
  // OnTextChangedInWindow.
  m_bTextStale = FALSE;
  m_bHintShown = bHint;
}

void CTKControlComboBox::SetRawText(const CString& strText) { SetRawTextInternal(strText, FALSE); }

// To the outside a shown hint counts as an empty field.
CString CTKControlComboBox::GetEditText() {
  if (m_bHintShown) return CString();
  return GetRawText();
}

// Empty text becomes the hint when there is one, so SetEditText(CString()) is also the way to
// bring the hint back.
void CTKControlComboBox::SetEditText(const CString& strText) {
  const CString strHint = GetEditHint();
  // An edit being typed in never shows the hint: the user would type after it.
  if (strText.IsEmpty() && !strHint.IsEmpty() && !EditHasFocus()) SetRawTextInternal(strHint, TRUE);
  else SetRawTextInternal(strText, FALSE);
}

CString CTKControlComboBox::GetEditHint() const {
  // The actions carry no hint of their own here.
  return m_strEditHint;
}

void CTKControlComboBox::SetEditHint(const CString& strHint) {
  // The old hint is taken out first. Left in, it would count as text, and the test below would not
  // let the new one appear.
  if (m_bHintShown) SetRawTextInternal(CString(), FALSE);
  m_strEditHint = strHint;
  if (GetRawText().IsEmpty() && !strHint.IsEmpty() && !EditHasFocus()) SetRawTextInternal(strHint, TRUE);
  RedrawParent(FALSE);
}

// ---- the list and the edit ----

CString CTKControlComboBox::GetListBoxText() {
  CTKControlComboBoxPopupBar* pList = GetListLikeDropDown();
  if (!pList) return CString();
  const int nSel = pList->GetCurSel();
  CString strText;
  if (nSel >= 0) pList->GetText(nSel, strText);
  return strText;
}

// Grey stands for a disabled combo or a shown hint. The background comes from the look, or from
// the system's window colour without one.
TKEditCharFormat CTKControlComboBox::GetCharFormat() {
  TKEditCharFormat cf{};
  cf.cbSize = sizeof(TKEditCharFormat);
  cf.dwMask = kTKCharFormatColor | kTKCharFormatBackColor;
  const bool bGrey = GetEnabled() == 0 || (m_bHintShown && !GetEditHint().IsEmpty());
  cf.crTextColor = ::GetSysColor(bGrey ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  cf.crBackColor = pPaintManager ? pPaintManager->GetControlEditBackColor(this) : ::GetSysColor(COLOR_WINDOW);
  return cf;
}

// The brush is cached and remade when the background colour changes. It stays owned by the
// control, so a caller must not delete it.
HBRUSH CTKControlComboBox::GetFieldBrush(CDC* pDC) {
  const TKEditCharFormat cf = GetCharFormat();
  pDC->SetTextColor(cf.crTextColor);
  pDC->SetBkColor(cf.crBackColor);
  if (cf.crBackColor != m_clrField || !m_brField.GetSafeHandle()) {
    // The old brush has to be released before the object can take a new one.
    m_brField.DeleteObject();
    m_brField.CreateSolidBrush(cf.crBackColor);
    m_clrField = cf.crBackColor;
  }
  return m_brField;
}

// Moves the left edge past the icon: one 16 pixels wide shifts it by 18. DrawEditText leaves the
// same room, so the window does not cover the icon.
void CTKControlComboBox::AddEditIconWidth(CRect& rc) const {
  if (m_nEditIconId <= 0) return;
  CTKImageManager* pImageManager = GetImageManager();
  CTKImageManagerIcon* pIcon = pImageManager ? pImageManager->LookupIcon(static_cast<UINT>(m_nEditIconId)) : nullptr;
  if (pIcon) rc.left += pIcon->GetWidth() + 2;
}

// Moves the list's selection to fit the text. It sets the list directly, since the control's own
// SetCurSel would write the item over what the user typed.
void CTKControlComboBox::SyncListToText() {
  CTKControlComboBoxPopupBar* pList = GetListLikeDropDown();
  if (!m_pEdit || m_bUpdating || !pList) return;
  const CString strText = GetRawText();
  // A start of -1 searches from the first item.
  const int nExact = pList->FindStringExact(-1, strText);
  if (nExact >= 0) {
    pList->SetCurSel(nExact);
    return;
  }
  // The nearest prefix match comes into view with nothing selected.
  const int nNearest = pList->FindString(-1, strText);
  pList->SetTopIndex(nNearest);
  pList->SetCurSel(nNearest);
  pList->SetCurSel(-1);
}

// Completes what was typed, then matches the list to the resulting text and tells the site last,
// so a listener sees both up to date.
void CTKControlComboBox::OnEditChanged() {
  CTKControlComboBoxPopupBar* pList = GetListLikeDropDown();
  if (m_bAutoComplete && !m_bSuppressCompletion && HasEditWindow() && pList && !m_bUpdating) {
    const CString strText = GetRawText();
    const int n = strText.GetLength();
    int nStart = 0;
    int nEnd = 0;
    m_pEdit->GetSel(nStart, nEnd);
    // Only typing at the very end completes; an edit in the middle stays as typed.
    if (n > 0 && nStart == n && nEnd == n) {
      const int nFound = pList->FindString(-1, strText);
      if (nFound >= 0) {
        CString strItem;
        pList->GetText(nFound, strItem);
        SetRawText(strItem);
        // Selects the part that was added, so the next key replaces it. With "Ar" typed (n is 2)
        // and "Arial" found (length 5), the selection covers "ial" and its moving end is at 2.
        m_pEdit->SetSel(strItem.GetLength(), n);
        m_pEdit->SendMessage(EM_SCROLLCARET, 0, 0);
      }
      // One completion per key: OnHookKeyDown sets this flag anew for each key that reaches it
      // while the combo has the input.
      m_bSuppressCompletion = TRUE;
    }
  }
  SyncListToText();
  NotifySite(kNotifyEditChange);
}

void CTKControlComboBox::OnSelChanged() {
  // While this is set, a change of the text neither completes nor searches the list, so the
  // selection that caused the change is not disturbed.
  m_bUpdating = TRUE;
  SetRawText(GetListBoxText());
  m_bUpdating = FALSE;
  RedrawParent(FALSE);
  NotifySite(kNotifySelChange);
}

void CTKControlComboBox::OnTextChangedInWindow() {
  // Set for every change, whoever made it. The steps below are for text typed by the user, which
  // takes the focus and no fill by the control in progress.
  m_bTextStale = TRUE;
  if (EditHasFocus() && !m_bSettingText) {
    // What the user typed is theirs, even when it reads like the hint.
    m_bHintShown = FALSE;
    OnEditChanged();
  }
  if (m_pEdit) m_pEdit->SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
}

// Takes the text over from the window, so GetRawText can go on answering from the cache
// afterwards.
void CTKControlComboBox::OnEditWindowDestroyed() {
  if (HasEditWindow()) {
    m_pEdit->GetWindowText(m_strText);
    m_bTextStale = FALSE;
  }
}

void CTKControlComboBox::OnSetFocus(HWND hwndOld) {
  // The hint goes before the text is remembered, so the user starts in an empty field.
  if (m_bHintShown) SetRawTextInternal(CString(), FALSE);
  // Escape puts this text back.
  m_strFocusText = GetEditText();
  // Nothing completes until a key has been pressed.
  m_bSuppressCompletion = TRUE;
  SyncListToText();
  m_inputHold.RememberFocusOwner(hwndOld, m_pParent);
  // Another control's open popup closes; this one's own drop-down stays.
  if (m_pParent && !m_bPopuped && m_pParent->GetPopupedIndex() != m_nIndex) m_pParent->SetPopupedControl(-1);
  SetFocused(TRUE);
  if (m_pAutoComplete) m_pAutoComplete->SetupHook(TRUE);
}

// An empty field gets its hint back. GetRawText is asked here because it tells real emptiness from
// a hint already shown.
void CTKControlComboBox::OnKillFocus() {
  if (!GetEditHint().IsEmpty() && HasEditWindow() && GetRawText().IsEmpty())
    SetRawTextInternal(GetEditHint(), TRUE);
  // The notices sent below may release the last other reference; this one keeps the control alive
  // until the method ends. The same hold is used wherever the site can be called.
  const CTKRefPtr<CTKControl> hold(this);
  SetFocused(FALSE);
  if (m_bPopuped && m_pParent) m_pParent->SetPopupedControl(-1);
  if (m_pAutoComplete) m_pAutoComplete->SetupHook(FALSE);
}

// ---- the input ----

void CTKControlComboBox::SetFocused(BOOL bFocused) {
  // Makes repeated calls harmless. Setting the window's focus leads to OnSetFocus, which calls
  // this again and has to stop here.
  if (bFocused == m_bFocused) return;
  const CTKRefPtr<CTKControl> hold(this);
  if (bFocused) {
    // Set before the focus moves, or the nested call from OnSetFocus would run all of this a
    // second time.
    m_bFocused = TRUE;
    m_nSavedSel = GetCurSel();
    m_bExecuted = FALSE;
    if (HasEditWindow() && !EditHasFocus()) ::SetFocus(m_pEdit->GetSafeHwnd());
    if (m_pParent && m_pParent->GetSafeHwnd()) {
      m_pParent->SetTrackingMode(TKTrackingMode::Tracking, FALSE, FALSE);
      m_pParent->SetSelected(m_nIndex, FALSE);
    }
    m_inputHold.HoldMouse();
    NotifySite(kNotifySetFocus);
  } else {
    // A combo without an edit changes its selection while the user is still browsing. Leaving it
    // without executing therefore takes the selection back; an open drop-down leaves that decision
    // for later.
    if (!m_bExecuted && !m_bPopuped && !m_pEdit) {
      // Cleared ahead of SetCurSel, whose notice reaches the site, so the combo already counts as
      // left by then.
      m_bFocused = FALSE;
      SetCurSel(m_nSavedSel);
      NotifySite(kNotifySelEndCancel);
    }
    LeaveInput();
    NotifySite(kNotifyKillFocus);
  }
  RedrawParent(FALSE);
}

void CTKControlComboBox::LeaveInput() {
  m_bFocused = FALSE;
  // The count comes down exactly once, whatever ends the input.
  m_inputHold.ReleaseMouse();
  // Passes on whether the edit has the focus at this moment, so callers that destroy the window
  // call LeaveInput first.
  m_inputHold.ReturnFocus(EditHasFocus(), m_pParent ? m_pParent->GetSafeHwnd() : nullptr);
}

// Losing the highlight also ends the input. An open drop-down is closed as well, except on a popup
// bar.
BOOL CTKControlComboBox::SetSelected(int nSelected) {
  const CTKRefPtr<CTKControl> hold(this);
  const BOOL bChanged = CTKControlPopup::SetSelected(nSelected);
  if (nSelected == kTKSelectedNone) {
    SetFocused(FALSE);
    if (m_pParent && m_pParent->GetPosition() != TKBarPosition::Popup && m_bPopuped)
      m_pParent->SetPopupedControl(-1);
  }
  if (HasEditWindow()) m_pEdit->Invalidate();
  return bChanged;
}

void CTKControlComboBox::SetParent(CTKCommandBar* pParent) {
  if (pParent != m_pParent) {
    if (!pParent) {
      // Leaving the bar: the open list closes, and the lock count the
      // input holds goes with it, or every bar would stay deaf to hovering.
      if (m_pCommandBar && m_pCommandBar->IsTrackingMode()) m_pCommandBar->SetTrackingMode(TKTrackingMode::Off);
      m_bPopuped = FALSE;
      if (m_bFocused) SetFocused(FALSE);
      LeaveInput();
      DestroyEditWindow();
    } else if (CTKPopupBar* pDropDown = GetDropDown(); pDropDown && pDropDown->GetSafeHwnd()) {
      // For a window of its own this sets the owner, not the parent, so a drop-down that already
      // has a window follows the control to the new bar's site.
      if (CWnd* pSite = pParent->GetSite()) ::SetWindowLongPtr(pDropDown->GetSafeHwnd(), GWLP_HWNDPARENT,
                                                               reinterpret_cast<LONG_PTR>(pSite->GetSafeHwnd()));
    }
  }
  // The base comes last: ending the input and closing the list above still need the old parent.
  CTKControlPopup::SetParent(pParent);
}

// Without m_pControls the combo belongs to no collection, so it gives up the input and its window.
void CTKControlComboBox::ResetAction() {
  UpdateEditWindowVisibility();
  if (!m_pControls) {
    LeaveInput();
    DestroyEditWindow();
  }
  CTKControlPopup::ResetAction();
}

void CTKControlComboBox::OnActionChanging(int nProperty) {
  // Works as a pair with OnActionChanged: the shown hint is removed before the property changes
  // and put back afterwards if the field is empty.
  if (nProperty == kActionPropertyHint && m_bHintShown) SetRawTextInternal(CString(), FALSE);
  CTKControlPopup::OnActionChanging(nProperty);
}

void CTKControlComboBox::OnActionChanged(int nProperty) {
  CTKControlPopup::OnActionChanged(nProperty);
  if (nProperty == kActionPropertyVisible) UpdateEditWindowVisibility();
  if (nProperty == kActionPropertyHint && GetRawText().IsEmpty()) SetEditText(CString());
}

// ---- the edit window's place ----

void CTKControlComboBox::DestroyEditWindow() {
  // The attachment belongs to the window.
  delete m_pAutoComplete;
  m_pAutoComplete = nullptr;
  if (HasEditWindow()) m_pEdit->DestroyWindow();
}

void CTKControlComboBox::UpdateEditWindowVisibility() {
  if (!HasEditWindow()) return;
  // All four have to hold: a collection, a bar, a window of that bar, and a visible control. The
  // edit is a window of its own and does not vanish with the drawn control.
  const bool bShow = m_pControls && m_pParent && m_pParent->GetSafeHwnd() && IsVisible();
  m_pEdit->SetWindowPos(nullptr, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                            (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// For a control of 150 by 22 at the origin with label 40 and button 12, this gives left 44, top 3,
// right 135, bottom 19. A look with an edit height moves it down by one, and an icon moves the
// left edge.
CRect CTKControlComboBox::GetEditWindowRect() const {
  CRect rc(m_rcControl.left + m_nLabelWidth + kLabelGap, m_rcControl.top + kFieldInset,
           m_rcControl.right - (m_nButtonWidth + kFieldInset), m_rcControl.bottom - kFieldInset);
  if (CTKBarPaintManager* pPaintManager = GetPaintManager(); pPaintManager && pPaintManager->m_nEditHeight > 0)
    rc.OffsetRect(0, 1);
  AddEditIconWidth(rc);
  return rc;
}

CRect CTKControlComboBox::GetDropDownButtonRect() const {
  return CRect(m_rcControl.right - m_nButtonWidth, m_rcControl.top, m_rcControl.right, m_rcControl.bottom);
}

void CTKControlComboBox::SetRect(CRect rcControl) {
  // Taken before the window may be destroyed, and written into the new one below. A shown hint
  // reads as empty here, and SetEditText turns that into the hint again.
  const CString strText = GetEditText();
  // A window with the right-to-left style, or one whose parent is no longer the current bar, is
  // thrown away and made anew below.
  if (HasEditWindow() && ((m_pEdit->GetExStyle() & WS_EX_LAYOUTRTL) != 0 || !m_pParent ||
                          ::GetParent(m_pEdit->GetSafeHwnd()) != m_pParent->GetSafeHwnd()))
    DestroyEditWindow();
  // Nothing to do when the place is the same, the window exists exactly if the edit object does,
  // and no change of style or width is waiting.
  if (rcControl == m_rcControl && HasEditWindow() == (m_pEdit != nullptr) && !m_bThemeChanged) return;
  m_rcControl = rcControl;
  // A painted combo, or a bar that has no window yet, just needs the rectangle stored.
  if (!m_pEdit || !m_pParent || !m_pParent->GetSafeHwnd()) {
    m_bThemeChanged = FALSE;
    return;
  }
  if (!HasEditWindow()) {
    // An edit that cannot be made leaves the combo drawn without one.
    if (!m_pEdit->CreateField(m_dwEditStyle | WS_CHILD | ES_AUTOHSCROLL, m_pParent)) return;
    // The new window knows nothing of what was set while there was none: enabled state, completion
    // and text limit are handed over here.
    if (GetEnabled() == 0) m_pEdit->EnableWindow(FALSE);
    if (m_dwShellAutoCompleteFlags != 0) SetShellAutoComplete(m_dwShellAutoCompleteFlags);
    if (m_nTextLimit != 0) m_pEdit->SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(m_nTextLimit), 0);
  }
  if (CTKBarPaintManager* pPaintManager = GetPaintManager())
    if (CFont* pFont = pPaintManager->GetIconFont())
      m_pEdit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont->GetSafeHandle()), FALSE);
  m_pEdit->SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  // With the focus in the edit the user may be typing, so the text is left alone.
  if (!EditHasFocus()) SetEditText(strText);
  const CRect rcEdit = GetEditWindowRect();
  m_pEdit->MoveWindow(rcEdit.left, rcEdit.top, rcEdit.Width(), rcEdit.Height(), TRUE);
  UpdateEditWindowVisibility();
  m_bThemeChanged = FALSE;
}

void CTKControlComboBox::SetHideFlags(DWORD dwFlags) {
  if (dwFlags == m_dwHideFlags) return;
  m_dwHideFlags = dwFlags;
  UpdateEditWindowVisibility();
  DelayLayout();
}

void CTKControlComboBox::OnEnabledChanged() {
  if (HasEditWindow()) {
    m_pEdit->EnableWindow(GetEnabled() != 0);
    m_pEdit->Invalidate();
  }
}

// ---- size and drawing ----

void CTKControlComboBox::SetLabelWidth(int nWidth) {
  if (nWidth == m_nLabelWidth) return;
  m_nLabelWidth = nWidth;
  m_bThemeChanged = TRUE;
}

void CTKControlComboBox::SetButtonWidth(int nWidth) {
  if (nWidth == m_nButtonWidth) return;
  m_nButtonWidth = nWidth;
  m_bThemeChanged = TRUE;
}

CSize CTKControlComboBox::GetSize(CDC* pDC) {
  // The look measures the field and stores the label and drop button
  // widths in the control.
  if (GetPaintManager()) return CTKControl::GetSize(pDC);
  m_nLabelWidth = 0;
  m_nButtonWidth = kDropDownButtonWidth;
  return CSize(m_nWidth, m_nHeight > 0 ? m_nHeight : kDefaultHeight);
}

// A look that draws combos itself takes over completely. Otherwise the parts are painted here:
// label, box, button with arrow, then icon and text.
void CTKControlComboBox::Draw(CDC* pDC) {
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  if (!pPaintManager) return;
  if (pPaintManager->DrawsComboBoxes()) {
    pPaintManager->DrawControl(pDC, this, TRUE);
    return;
  }
  CTKCommandBar* pBar = m_pParent;
  const TKBarType barType = pBar ? pBar->GetType() : TKBarType::Normal;
  const TKBarPosition barPosition = pBar ? pBar->GetPosition() : TKBarPosition::None;
  if (m_nLabelWidth > 0) {
    const CRect rcLabel(m_rcControl.left, m_rcControl.top, m_rcControl.left + m_nLabelWidth, m_rcControl.bottom);
    pDC->SetTextColor(pPaintManager->GetControlTextColor(this));
    pPaintManager->DrawControlCaption(pDC, this, rcLabel, TRUE, FALSE, FALSE, FALSE);
  }
  // The box: the field's background framed, and the drop-down button.
  CRect rcBox(m_rcControl.left + m_nLabelWidth, m_rcControl.top + 1, m_rcControl.right, m_rcControl.bottom - 1);
  pDC->FillSolidRect(&rcBox, pPaintManager->GetControlEditBackColor(this));
  const COLORREF clrFrame = pPaintManager->GetColor(COLOR_BTNSHADOW);
  pDC->Draw3dRect(&rcBox, clrFrame, clrFrame);
  CRect rcButton = GetDropDownButtonRect();
  rcButton.DeflateRect(0, 1);
  TKControlStates states = CTKBarPaintManager::GetControlStates(this);
  // The button lights up just when the pointer is over it or the list is open, not when the
  // pointer is over the field.
  if (m_nSelected != kStateDropDownHot && !m_bPopuped) states.nSelected = kTKSelectedNone;
  pPaintManager->DrawRectangle(pDC, rcButton, states, barType, barPosition);
  const COLORREF clrArrow = GetEnabled() != 0 ? ::GetSysColor(COLOR_BTNTEXT) : ::GetSysColor(COLOR_GRAYTEXT);
  const CPoint ptArrow = rcButton.CenterPoint();
  // Three rows of 5, 3 and 1 pixels make the arrow. Around a centre of (144, 11) they start at x
  // 142, 143 and 144 on y 10, 11 and 12.
  for (int i = 0; i < 3; ++i)
    pDC->FillSolidRect(ptArrow.x - 2 + i, ptArrow.y - 1 + i, 5 - 2 * i, 1, clrArrow);
  CRect rcText(m_rcControl.left + m_nLabelWidth + kLabelGap, m_rcControl.top + kFieldInset,
               m_rcControl.right - (m_nButtonWidth + kFieldInset), m_rcControl.bottom - kFieldInset);
  DrawEditText(pDC, rcText);
}

// With an edit object just the icon is painted, since the window shows the text. Without one, the
// selected item's text or the hint is drawn here.
void CTKControlComboBox::DrawEditText(CDC* pDC, CRect rcText) {
  const bool bEnabled = GetEnabled() != 0;
  if (!m_pEdit && bEnabled && m_bFocused)
    pDC->FillSolidRect(CRect(rcText.left - 1, rcText.top + 1, rcText.right - 1, rcText.bottom - 1),
                       ::GetSysColor(COLOR_HIGHLIGHT));
  if (m_nEditIconId > 0)
    if (CTKImageManager* pImageManager = GetImageManager())
      if (CTKImageManagerIcon* pIcon = pImageManager->LookupIcon(static_cast<UINT>(m_nEditIconId))) {
        const CSize sz(pIcon->GetWidth(), pIcon->GetHeight());
        const CPoint pt(rcText.left, rcText.CenterPoint().y - sz.cy / 2);
        if (bEnabled) pIcon->DrawNormal(pDC, pt, sz);
        else pIcon->Draw(pDC, pt, pIcon->GetDisabledImage(), sz);
        rcText.left += sz.cx + 2;
      }
  if (m_pEdit) return;
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  CFont* pFont = pPaintManager ? pPaintManager->GetIconFont() : nullptr;
  CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  const CString strText = GetListBoxText();
  constexpr UINT kFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  if (!strText.IsEmpty()) {
    const int nColor = !bEnabled ? COLOR_GRAYTEXT : m_bFocused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
    pDC->SetTextColor(::GetSysColor(nColor));
    pDC->DrawText(strText, &rcText, kFormat);
  } else if (bEnabled && !m_bFocused && !GetEditHint().IsEmpty()) {
    pDC->SetTextColor(::GetSysColor(COLOR_GRAYTEXT));
    pDC->DrawText(GetEditHint(), &rcText, kFormat);
  }
  pDC->SetBkMode(nOldMode);
  // The font belongs to the look, so it must not stay selected in the device context.
  if (pOldFont) pDC->SelectObject(pOldFont);
}

void CTKControlComboBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  auto* pList = dynamic_cast<CTKControlComboBoxList*>(m_pCommandBar.Get());
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  // An owner-drawn list reports item -1 when it has no items; the cast makes that negative and
  // nothing is drawn.
  if (!lpDrawItemStruct || !pList || !pPaintManager || static_cast<int>(lpDrawItemStruct->itemID) < 0) return;
  CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
  CRect rcItem(lpDrawItemStruct->rcItem);
  const int nIndex = static_cast<int>(lpDrawItemStruct->itemID);
  CString strText;
  pList->GetText(nIndex, strText);
  const bool bSelected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
  TKControlStates states;
  states.nSelected = bSelected ? kTKSelectedMouse : kTKSelectedNone;
  states.nEnabled = 1;
  if (bSelected) pPaintManager->DrawRectangle(pDC, rcItem, states, TKBarType::Popup, TKBarPosition::Popup);
  else pDC->FillSolidRect(&rcItem, pPaintManager->GetColor(COLOR_WINDOW));
  const COLORREF clrText = pPaintManager->GetRectangleTextColor(states, TKBarType::Popup, TKBarPosition::Popup);
  const int nListIcon = pList->GetListIconId();
  if (nListIcon > 0)
    if (CTKImageManager* pImageManager = pList->GetImageManager())
      if (CTKImageManagerIcon* pIcon = pImageManager->LookupIcon(static_cast<UINT>(nListIcon + nIndex))) {
        const CSize sz(pIcon->GetWidth(), pIcon->GetHeight());
        const CPoint pt(rcItem.left + 2, rcItem.CenterPoint().y - sz.cy / 2);
        if (bSelected) pIcon->Draw(pDC, pt, pIcon->GetHotImage(), sz);
        else pIcon->DrawNormal(pDC, pt, sz);
        rcItem.left += sz.cx + 2;
      }
  CFont* pFont = pPaintManager->GetIconFont();
  CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(clrText);
  CRect rcText(rcItem.left + 3, rcItem.top, rcItem.right, rcItem.bottom);
  pDC->DrawText(strText, &rcText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  pDC->SetBkMode(nOldMode);
  if (pOldFont) pDC->SelectObject(pOldFont);
}

// On a popup bar the caption counts as visible even when it is empty. Elsewhere it needs a text
// and either a button style that shows it or the combo style CaptionBeside.
BOOL CTKControlComboBox::IsCaptionVisible() {
  if (m_pParent && m_pParent->GetType() == TKBarType::Popup) return TRUE;
  if (GetCaption().IsEmpty()) return FALSE;
  const TKButtonStyle style = GetStyle();
  if (style == TKButtonStyle::Caption || style == TKButtonStyle::IconAndCaption ||
      style == TKButtonStyle::IconAboveCaption)
    return TRUE;
  return m_comboStyle == TKComboStyle::CaptionBeside;
}

BOOL CTKControlComboBox::IsEqual(CTKControl* pOther) {
  // The base is asked first, so pOther is used here just after the base has accepted it.
  return CTKControlPopup::IsEqual(pOther) && pOther->IsKindOf(RUNTIME_CLASS(CTKControlComboBox));
}

// ---- mouse and execution ----

void CTKControlComboBox::OnMouseMove(CPoint point) {
  CTKControlPopup::OnMouseMove(point);
  if (GetEnabled() == 0 || m_nSelected == kTKSelectedNone) return;
  int nState = m_nSelected;
  // Splits the plain highlight in two, button and field. The test after it redraws when the
  // pointer crosses between them, not on each move.
  if (GetDropDownButtonRect().PtInRect(point)) nState = kStateDropDownHot;
  else if (nState == kStateDropDownHot) nState = kTKSelectedMouse;
  if (nState != m_nSelected) {
    m_nSelected = nState;
    RedrawParent(FALSE);
  }
}

void CTKControlComboBox::OnClick(BOOL bKeyboard, CPoint pt) {
  // While an input method is composing, a click must not close or execute anything.
  if (m_pEdit && m_pEdit->IsComposing()) return;
  const CTKRefPtr<CTKControl> hold(this);
  if (IsCustomizeMode()) {
    if (m_pParent) {
      m_pParent->SetPopupedControl(-1);
      m_pParent->SetSelected(-1);
    }
    CustomizeStartDrag(pt);
    return;
  }
  if (bKeyboard && GetEnabled() != 0) {
    // By keyboard the first call gives the combo the input and a second one executes it.
    if (m_bFocused) OnExecute();
    else SetFocused(TRUE);
    return;
  }
  // A click while the list is open closes it; the base would handle it as an ordinary click.
  if (m_bPopuped && m_bFocused && m_pParent) {
    m_pParent->SetPopupedControl(-1);
    return;
  }
  CTKControlPopup::OnClick(bKeyboard, pt);
}

// Opening remembers the selection and hides the shell's completion list, so two lists do not show
// at once. Closing without an execution counts as a cancel.
BOOL CTKControlComboBox::SetPopuped(BOOL bPopuped) {
  const CTKRefPtr<CTKControl> hold(this);
  if (bPopuped) {
    m_bExecuted = FALSE;
    m_nSavedSel = GetCurSel();
    if (m_pAutoComplete && m_pAutoComplete->GetDropDown()) ::ShowWindow(m_pAutoComplete->GetDropDown(), SW_HIDE);
    if (HasEditWindow() && !EditHasFocus()) ::SetFocus(m_pEdit->GetSafeHwnd());
  } else if (m_bPopuped && !m_bExecuted) {
    // While the combo still has the input the selection is left as it is; SetFocused(FALSE) takes
    // it back later if nothing gets executed.
    if (!m_pEdit && !m_bFocused) SetCurSel(m_nSavedSel);
    NotifySite(kNotifySelEndCancel);
  }
  return CTKControlPopup::SetPopuped(bPopuped);
}

void CTKControlComboBox::OnExecute() {
  const CTKRefPtr<CTKControl> hold(this);
  // The site hears of a final choice when an item is selected and the choice came from the open
  // list or from a focused combo without an edit. Executing text typed with the list closed sends
  // no such notice.
  if (GetCurSel() != -1 && (m_bPopuped || (!m_pEdit && m_bFocused))) NotifySite(kNotifySelEndOk);
  // Set before the base runs, so that closing the list is not taken for a cancel. The saved
  // selection moves along, and a later cancel returns to this choice.
  m_bExecuted = TRUE;
  m_nSavedSel = GetCurSel();
  CTKControlPopup::OnExecute();
}

// Does no more than give the combo the input; the choice itself is carried out by OnExecute.
void CTKControlComboBox::Execute() {
  if (CTKCommandBars* pCommandBars = GetCommandBars()) pCommandBars->HideKeyboardTips();
  SetFocused(TRUE);
}

// ---- keys ----

int CTKControlComboBox::OnHookKeyDown(UINT nChar, LPARAM lParam) {
  if (!m_bFocused) return kTKKeyRefused;
  // After Delete or Backspace a completion would put back just what the user removed.
  m_bSuppressCompletion = nChar == VK_DELETE || nChar == VK_BACK;
  if (m_pEdit && m_pEdit->IsComposing()) return kTKKeyToWindow;
  if (nChar == VK_RETURN) return kTKKeyRefused;
  // Tab goes to the edit when the shell's completion is attached and was asked to use it;
  // otherwise it is refused.
  if (nChar == VK_TAB)
    return m_pAutoComplete && (m_dwShellAutoCompleteFlags & kShellAutoCompleteUseTab) ? kTKKeyToWindow : kTKKeyRefused;
  const CTKRefPtr<CTKControl> hold(this);
  CTKControlComboBoxPopupBar* pList = GetListLikeDropDown();
  const bool bAlt = IsKeyDown(VK_MENU);
  if (nChar == VK_ESCAPE) {
    // Read before the steps below, which send notices and may change the parent.
    const bool bInPopup = m_pParent && m_pParent->GetType() == TKBarType::Popup;
    if (CTKCommandBar* pDropDown = GetDropDown(); pDropDown && pDropDown->IsTrackingMode())
      pDropDown->SetTrackingMode(TKTrackingMode::Off);
    SetCurSel(m_nSavedSel);
    // Has to follow SetCurSel, which may write the selected item's text into the field.
    SetEditText(m_strFocusText);
    SetFocused(FALSE);
    return bInPopup ? kTKKeyTaken : kTKKeyRefused;
  }
  // AltGr reports as Ctrl with Alt and types characters on many keyboards, so that pair is not
  // offered to the frame as an accelerator.
  if (HasEditWindow() && bAlt && !IsKeyDown(VK_CONTROL))
    if (CTKCommandBars* pCommandBars = GetCommandBars(); pCommandBars && pCommandBars->OnFrameAccel(nChar))
      return kTKKeyTaken;
  if ((bAlt && (nChar == VK_UP || nChar == VK_DOWN)) || (nChar == VK_F4 && !bAlt)) {
    // Goes through the mouse path, so the same key opens a closed list and closes an open one.
    OnClick(FALSE, CPoint(0, 0));
    return kTKKeyTaken;
  }
  const bool bListKey = nChar == VK_PRIOR || nChar == VK_NEXT || nChar == VK_UP || nChar == VK_DOWN;
  if (HWND hwndShellDropDown = m_pAutoComplete ? m_pAutoComplete->GetDropDown() : nullptr;
      hwndShellDropDown && bListKey && !bAlt) {
    // The last child of the shell's list receives the key, or the list itself when it has no
    // children. IsDialogMessage then does the moving.
    HWND hwndLast = ::GetWindow(hwndShellDropDown, GW_CHILD);
    while (hwndLast && ::GetWindow(hwndLast, GW_HWNDNEXT)) hwndLast = ::GetWindow(hwndLast, GW_HWNDNEXT);
    if (!hwndLast) hwndLast = hwndShellDropDown;
    MSG msg{hwndLast, WM_KEYDOWN, nChar, lParam, 0, {}};
    return ::IsDialogMessage(hwndShellDropDown, &msg) ? kTKKeyTaken : kTKKeyRefused;
  }
  // With an edit, just the paging and arrow keys go to the list, since the others are for typing.
  // Without one, every key that gets this far goes to the list.
  if (m_pEdit) {
    if (bListKey && !bAlt && pList) {
      pList->ProcessKey(this, nChar, lParam);
      return kTKKeyTaken;
    }
  } else if (pList) {
    pList->ProcessKey(this, nChar, lParam);
    return kTKKeyTaken;
  }
  if (HasEditWindow() && m_pEdit->ForwardEditKey(nChar)) return kTKKeyTaken;
  return kTKKeyToWindow;
}

// Turns the wheel into arrow keys, one step per message whatever its size: a positive delta moves
// up, zero or less moves down. An open list or an attached completion keeps the wheel from this.
BOOL CTKControlComboBox::OnHookMouseWheel(UINT, short zDelta, CPoint) {
  CTKControlComboBoxPopupBar* pList = GetListLikeDropDown();
  if (!m_bFocused || m_bPopuped || m_pAutoComplete || !pList) return FALSE;
  const CTKRefPtr<CTKControl> hold(this);
  pList->ProcessKey(this, zDelta <= 0 ? VK_DOWN : VK_UP, 0);
  return TRUE;
}

// ---- stored form and copies ----

void CTKControlComboBox::DoPropExchange(CTKPropExchange* pPX) {
  CTKControlPopup::DoPropExchange(pPX);
  // The values pass through locals, so a bad archive throws before this class's own fields are
  // touched.
  BOOL bDropDown = m_bDropDown;
  int nWidth = m_nWidth;
  int nComboStyle = TKComboStyleNumber(m_comboStyle);
  CString strHint = m_strEditHint;
  int nShellFlags = static_cast<int>(m_dwShellAutoCompleteFlags);
  BOOL bAutoComplete = m_bAutoComplete;
  int nEditIconId = m_nEditIconId;
  int nItemCount = m_nDropDownItemCount;
  int nEditStyle = static_cast<int>(m_dwEditStyle);
  int nTextLimit = m_nTextLimit;
  const int nSchema = pPX->m_nSchema;
  PropExchangeBoolDefault(pPX, u"DropDown", &bDropDown, TRUE);
  PropExchangeIntDefault(pPX, u"Width", &nWidth, 0);
  PropExchangeIntDefault(pPX, u"ComboStyle", &nComboStyle, 0);
  // Fields that came with later schemas are skipped for older ones, on loading as on storing. The
  // locals then keep the control's present values.
  if (nSchema >= kTKSchemaEditHint) {
    PropExchangeStringDefault(pPX, u"EditHint", &strHint, u"");
    PropExchangeIntDefault(pPX, u"ShellAutoCompleteFlags", &nShellFlags, 0);
    PropExchangeBoolDefault(pPX, u"AutoComplete", &bAutoComplete, FALSE);
    PropExchangeIntDefault(pPX, u"EditIconId", &nEditIconId, 0);
    PropExchangeIntDefault(pPX, u"DropDownItemCount", &nItemCount, kDefaultDropDownItemCount);
  }
  if (nSchema >= kTKSchemaEditStyle) PropExchangeIntDefault(pPX, u"EditStyle", &nEditStyle, 0);
  if (nSchema >= kTKSchemaEditTextLimit) PropExchangeIntDefault(pPX, u"TextLimit", &nTextLimit, 0);
  if (!pPX->IsLoading()) return;
  // Only sane values replace the control's own.
  const std::optional<TKComboStyle> comboStyle = TKComboStyleFromNumber(nComboStyle);
  // One bad value rejects the whole set: a width of -1 throws even if all the rest is right.
  if (nWidth < 0 || nTextLimit < 0 || nItemCount < 0 || !comboStyle)
    AfxThrowArchiveException(CArchiveException::badIndex);
  m_nWidth = nWidth;
  m_comboStyle = *comboStyle;
  m_strEditHint = strHint;
  m_bAutoComplete = bAutoComplete != FALSE;
  m_nEditIconId = nEditIconId;
  m_nDropDownItemCount = nItemCount;
  m_dwEditStyle = static_cast<DWORD>(nEditStyle);
  m_nTextLimit = nTextLimit;
  // Comes before the hint is shown below, because that needs the edit object this call makes or
  // removes.
  SetDropDownStyle(bDropDown != FALSE);
  SetShellAutoComplete(static_cast<DWORD>(nShellFlags));
  if (GetRawText().IsEmpty() && !m_strEditHint.IsEmpty() && m_pEdit) SetRawTextInternal(m_strEditHint, TRUE);
}

void CTKControlComboBox::Copy(CTKControl* pSource, BOOL bRecursive) {
  if (auto* pCombo = dynamic_cast<CTKControlComboBox*>(pSource)) {
    m_dwEditStyle = pCombo->m_dwEditStyle;
    m_comboStyle = pCombo->m_comboStyle;
    m_strEditHint = pCombo->m_strEditHint;
    // Style and hint are copied before the text: SetDropDownStyle makes the edit object, and
    // SetEditText needs the hint when the source's text is empty.
    SetDropDownStyle(pCombo->m_bDropDown);
    SetEditText(pCombo->GetEditText());
    m_bAutoComplete = pCombo->m_bAutoComplete;
    m_dwShellAutoCompleteFlags = pCombo->m_dwShellAutoCompleteFlags;
    m_nEditIconId = pCombo->m_nEditIconId;
    m_nDropDownItemCount = pCombo->m_nDropDownItemCount;
    m_nTextLimit = pCombo->m_nTextLimit;
  }
  CTKControlPopup::Copy(pSource, bRecursive);
}

CTKControl* CTKControlComboBox::Clone(BOOL bRecursive) {
  // Makes exactly this class, so a derived combo needs a Clone of its own to keep its type.
  auto* pClone = new CTKControlComboBox();
  pClone->Copy(this, bRecursive);
  return pClone;
}
